// Scratch recording folders for the location-folder tests.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace loctest {

// Creates each entry under root: "a/b/" a folder, "a/b.db" a file holding its own name,
// "a/l -> t" a symbolic link to t, "a/p |" a named pipe.
inline void Make(const std::string& root, const std::vector<std::string>& entries)
{
    namespace fs = std::filesystem;
    for (const auto& e : entries) {
        size_t arrow = e.find(" -> ");
        if (arrow != std::string::npos) {
            fs::path p = fs::path(root) / e.substr(0, arrow);
            fs::create_directories(p.parent_path());
            fs::create_symlink(e.substr(arrow + 4), p);
        } else if (e.size() > 2 && e.compare(e.size() - 2, 2, " |") == 0) {
            fs::path p = fs::path(root) / e.substr(0, e.size() - 2);
            fs::create_directories(p.parent_path());
            mkfifo(p.c_str(), 0600);
        } else if (e.back() == '/') {
            fs::create_directories(fs::path(root) / e);
        } else {
            fs::path p = fs::path(root) / e;
            fs::create_directories(p.parent_path());
            std::ofstream(p) << e;
        }
    }
}

// Every entry under root in Make's notation, sorted; files must still hold their original name.
inline std::vector<std::string> Tree(const std::string& root)
{
    namespace fs = std::filesystem;
    std::vector<std::string> out;
    if (!fs::exists(fs::symlink_status(root)))
        return out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        std::string rel = it->path().string().substr(root.size() + 1);
        auto st = it->symlink_status();
        if (fs::is_symlink(st))
            out.push_back(rel + " -> " + fs::read_symlink(it->path()).string());
        else if (fs::is_directory(st))
            out.push_back(rel + "/");
        else if (fs::is_fifo(st))
            out.push_back(rel + " |");
        else {
            std::ifstream in(it->path());
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            out.push_back(rel + (text.empty() ? "" : " = " + text));
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Runs fn on a thread of its own for which a folder's mode bits hold. The tests run as root in
// CI, and root reads and searches every folder by its capabilities CAP_DAC_OVERRIDE and
// CAP_DAC_READ_SEARCH: the thread drops them. Capabilities belong to one thread, so the rest of
// the test keeps them and can clean up. Returns false, without running fn, when a folder of mode
// 0 under scratch can still be listed on that thread.
template <class Fn>
bool WithoutReadRights(const std::string& scratch, Fn fn)
{
    const std::string probe = scratch + "/.unreadable-probe";
    mkdir(probe.c_str(), 0);
    chmod(probe.c_str(), 0);
    bool held = false;
    std::thread([&] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2] = {};
        if (syscall(SYS_capget, &header, data) == 0) {
            data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
            syscall(SYS_capset, &header, data);
        }
        DIR* d = opendir(probe.c_str());
        held = d == nullptr;
        if (d)
            closedir(d);
        if (held)
            fn();
    }).join();
    rmdir(probe.c_str());
    return held;
}

// Every folder under root (itself included) back to a mode that lets the tree be read and removed.
inline void Unlock(const std::string& root)
{
    namespace fs = std::filesystem;
    chmod(root.c_str(), 0755);
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_directory() && !it->is_symlink())
            chmod(it->path().c_str(), 0755);
}

// Runs op as WithoutReadRights does, capturing what it writes to the debugger output (standard
// error) into debug, and unlocks root afterwards. false when mode bits do not hold here.
template <class Fn>
bool RunLocked(const std::string& scratch, const std::string& root, std::string& debug, Fn op)
{
    bool held = WithoutReadRights(scratch, [&] {
        testing::internal::CaptureStderr();
        op();
        debug = testing::internal::GetCapturedStderr();
    });
    Unlock(root);
    return held;
}

}  // namespace loctest
