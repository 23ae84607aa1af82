// File-system steps of the location-folder operations on the C++ file-system library, with the
// system's path texts turned into host paths at each call.
#include "services/storage/location_fs.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "plat.h"
#include "plat_debug.h"
#include "plat_errtext.h"

namespace fs = std::filesystem;

namespace locfs {

namespace {

// Carries out single file-system steps for callers that hold system path texts. Each step that
// touches the disk first maps its path through hostPath, or through hostPathOrThrow where a failed
// mapping must throw. Mapping failures carry the category defined here and failed system calls
// carry the standard ones, so one std::error_code can hold either. List, OwnType, Exists and
// RemoveAll can throw filesystem_error, while the creating, copying and renaming steps return the
// code for the caller to report.
class WinCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "windows"; }
    std::string message(int code) const override
    {
        // The cast restores the unsigned code that WinError stored as an int. If code 50 had no
        // text, the result would be "Windows error 50".
        const char* text = Plat_ErrorText(static_cast<uint32_t>(code));
        return text ? text : "Windows error " + std::to_string(code);
    }
};

const std::error_category& winCategory()
{
    // Error codes compare their categories by address, so all of them must share this one
    // instance.
    static const WinCategory category;
    return category;
}

// On failure out is left as it was and ec holds the code; on success ec is cleared, so callers can
// judge by ec alone.
bool hostPath(const std::string& path, fs::path& out, std::error_code& ec)
{
    uint32_t rc = 0;
    std::string host = Plat_HostPathString(path, &rc);
    if (rc != PLAT_ERROR_SUCCESS) {
        ec = WinError(rc);
        return false;
    }
    out = host;
    ec.clear();
    return true;
}

fs::path hostPathOrThrow(const std::string& path)
{
    fs::path out;
    std::error_code ec;
    if (!hostPath(path, out, ec))
        throw fs::filesystem_error("host path", fs::path(path), ec);
    return out;
}

}  // namespace

std::string Join(const std::string& base, const std::string& name)
{
    if (base.empty() || base.back() == '\\' || base.back() == '/')
        return base + name;
    return base + '\\' + name;
}

std::error_code WinError(uint32_t code)
{
    return std::error_code(static_cast<int>(code), winCategory());
}

std::vector<std::string> List(const std::string& folder)
{
    std::vector<std::string> names;
    fs::path host = hostPathOrThrow(folder);
    std::error_code ec;
    fs::directory_iterator it(host, ec);
    // A file in the folder's place also lists nothing; other errors throw below.
    if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory)
        return names;
    if (ec)
        throw fs::filesystem_error("directory_iterator::directory_iterator", host, ec);
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        std::string name = it->path().filename().string();
        if (name.find('\\') == std::string::npos)
            names.push_back(std::move(name));
    }
    // A failed increment makes the iterator equal to the end, which can leave the loop before its
    // own check. Without this test a partial listing would be returned as complete.
    if (ec)
        throw fs::filesystem_error("directory_iterator::operator++", host, ec);
    // The iterator gives entries in no specified order; sorting makes the order of copies and
    // messages repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

fs::file_type OwnType(const std::string& path)
{
    fs::path host = hostPathOrThrow(path);
    std::error_code ec;
    fs::file_status st = fs::symlink_status(host, ec);
    // A missing path may set ec as well, so the type is needed to tell it from a real error.
    if (ec && st.type() != fs::file_type::not_found)
        throw fs::filesystem_error("symlink_status", host, ec);
    return st.type();
}

fs::file_type FolderType(const std::string& path, std::list<std::string>& messages)
{
    fs::file_type type = OwnType(path);
    if (type == fs::file_type::symlink)
        messages.push_back("path: " + path + " is a symbolic link, not followed");
    return type;
}

fs::file_status Status(const std::string& path, std::error_code& ec)
{
    fs::path host;
    if (!hostPath(path, host, ec))
        return fs::file_status(fs::file_type::none);
    return fs::status(host, ec);
}

bool Exists(const std::string& path)
{
    std::error_code ec;
    fs::file_type type = Status(path, ec).type();
    if (ec == std::errc::permission_denied) {
        // Either a folder on the way cannot be searched, or the entry is a link into one: only
        // the first leaves the question open.
        fs::path host = hostPathOrThrow(path);
        // For a link into a closed folder, symlink_status succeeds on the link itself, own stays
        // clear and the result is false. When the closed folder lies on the way to the entry, this
        // call is denied too and the error is thrown.
        std::error_code own;
        (void)fs::symlink_status(host, own);
        if (own == std::errc::permission_denied)
            throw fs::filesystem_error("status", host, ec);
    }
    return type != fs::file_type::not_found && type != fs::file_type::none;
}

bool HasNoEntries(const std::string& folder)
{
    fs::path host;
    std::error_code ec;
    if (!hostPath(folder, host, ec))
        return false;
    fs::directory_iterator it(host, ec);
    // A failed open also yields the end iterator, so ec has to be tested as well.
    return !ec && it == fs::directory_iterator();
}

std::error_code RenameNoReplace(const std::string& from, const std::string& to)
{
    fs::path src, dst;
    std::error_code ec;
    if (!hostPath(from, src, ec) || !hostPath(to, dst, ec))
        return ec;
    // The kernel checks the target and renames in one step, so an entry that appears there
    // meanwhile is not replaced.
    if (renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    if (errno != EINVAL && errno != ENOSYS)
        return std::error_code(errno, std::system_category());
    // A file system without the no-replace flag: look first, then rename.
    struct stat st;
    // lstat does not follow links, so a dangling link at the target counts as existing too.
    if (lstat(dst.c_str(), &st) == 0)
        return std::make_error_code(std::errc::file_exists);
    if (std::rename(src.c_str(), dst.c_str()) != 0)
        return std::error_code(errno, std::system_category());
    return {};
}

std::error_code CreateDirectories(const std::string& path)
{
    fs::path host;
    std::error_code ec;
    if (hostPath(path, host, ec))
        fs::create_directories(host, ec);
    return ec;
}

std::error_code CopyEntry(const std::string& from, const std::string& to)
{
    fs::path src, dst;
    std::error_code ec;
    if (!hostPath(from, src, ec) || !hostPath(to, dst, ec))
        return ec;
    fs::file_status st = fs::symlink_status(src, ec);
    if (ec)
        return ec;
    switch (st.type()) {
    case fs::file_type::regular:
        // With no options set, an existing target is an error and is not overwritten.
        fs::copy_file(src, dst, fs::copy_options::none, ec);
        return ec;
    case fs::file_type::directory:
        // An existing folder is not "created": the copy must not merge into what is there.
        if (!fs::create_directory(dst, src, ec) && !ec)
            ec = std::make_error_code(std::errc::file_exists);
        return ec;
    case fs::file_type::symlink:
        fs::copy_symlink(src, dst, ec);
        return ec;
    default:
        return WinError(PLAT_ERROR_NOT_SUPPORTED);
    }
}

void RemoveAll(const std::string& path)
{
    // A path that does not exist is no error here, and links inside the tree are removed without
    // following them.
    fs::remove_all(hostPathOrThrow(path));
}

std::string Quoted(const std::string& path)
{
    std::string out = "\"";
    for (char c : path) {
        // For example, a&b"c becomes "a&&b&"c" with the outer quotes.
        if (c == '"' || c == '&')
            out += '&';
        out += c;
    }
    return out + '"';
}

void DebugText(const std::string& text)
{
    Plat_OutputDebugText(text.c_str());
}

}  // namespace locfs
