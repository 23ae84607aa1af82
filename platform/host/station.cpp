// The embedded default station: when no settings folder is named (HALVEXA_ETC unset), the host
// lays out a station of its own on first use and points the library at it, so that every
// subcommand runs on a fresh machine without setup. Files already there are left as they are.
// Folders and settings are laid out here, Config.xml, databases and the secure store in
// station_data.cpp.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host.h"

static bool makeFolder(const std::string& path)
{
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/')
            continue;
        std::string part = path.substr(0, pos);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

bool Host_Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string Host_CallerPath(const std::string& path)
{
    if (path.empty() || path[0] == '/')
        return path;
    char* here = getcwd(nullptr, 0);
    std::string full = here ? std::string(here) + "/" + path : path;
    std::free(here);
    return full;
}

std::string Host_ShownPath(const char* path)
{
    std::string shown = path ? path : "";
    for (char& c : shown)
        if (c == '\\')
            c = '/';
    return shown;
}

static bool writeIfMissing(const std::string& path, const std::string& text)
{
    if (Host_Exists(path))
        return true;
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

// The station's reboot program, which the scheduled reboot starts at its reboot time: this one
// only notes the request beside the station and leaves the machine running.
static bool layOutRebootApp(const std::string& top)
{
    const std::string program = top + "/Server/RebootApp.exe";
    const std::string text =
        "#!/bin/sh\n"
        "# The station's reboot program, laid out by halvexa-host: it notes the request and never\n"
        "# restarts the machine.\n"
        "echo \"$(date -u +%Y-%m-%dT%H:%M:%SZ) reboot requested\" >> \"$(dirname \"$0\")/../reboot-requests.log\"\n";
    if (Host_Exists(program))
        return true;
    return writeIfMissing(program, text) && chmod(program.c_str(), 0700) == 0;
}

std::string Host_StationFolder()
{
    const char* named = std::getenv("HALVEXA_STATION");
    if (named && *named)
        return named;
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && *state)
        return std::string(state) + "/halvexa/station";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/state/halvexa/station";
}

bool Host_PrepareStation()
{
    const char* etc = std::getenv("HALVEXA_ETC");
    if (etc && *etc)
        return true;  // the caller's own settings
    const std::string top = Host_StationFolder();
    const std::string etcDir = top + "/etc";
    for (const char* sub : {"/etc", "/db", "/log", "/d", "/shares/nas1/rec", "/Server"}) {
        if (!makeFolder(top + sub)) {
            std::fprintf(stderr, "halvexa-host: cannot create the station folder %s%s\n", top.c_str(), sub);
            return false;
        }
    }
    const std::string registry =
        "# The station's registry, 64-bit view (laid out by halvexa-host).\n"
        "[SOFTWARE\\QUENTAR, Inc.\\ORLA]\n"
        "INSTALL_PATH = " + top + "\n"
        "DB_PATH = " + top + "/db\n"
        "DB_LOG_PATH = " + top + "/log\n"
        "SERVER_TYPE = 1\n"
        "\n[SOFTWARE\\QUENTAR, Inc.]\n"
        "STUNNEL_PATH = " + top + "/stunnel\n";
    const struct {
        const char* name;
        std::string text;
    } files[] = {
        {"registry.conf", registry},
        {"registry32.conf", "# The 32-bit view: empty, every key lives in the 64-bit view.\n"},
        {"services.conf", "# Installed services: one [service name] section each. None here.\n"},
        {"shares.conf", "# Network shares and the folders where the system mounts them.\n"
                        "\\\\nas1\\rec = " + top + "/shares/nas1/rec\n"},
        {"drives.conf", "# Drive letters and their folders.\nD: = " + top + "/d\n"},
        {"mail.conf", "[smtp]\nconnect_timeout = 30\nstall_timeout = 60\n"},
    };
    for (const auto& f : files) {
        if (!writeIfMissing(etcDir + "/" + f.name, f.text)) {
            std::fprintf(stderr, "halvexa-host: cannot write %s/%s\n", etcDir.c_str(), f.name);
            return false;
        }
    }
    if (!layOutRebootApp(top)) {
        std::fprintf(stderr, "halvexa-host: cannot write %s/Server/RebootApp.exe\n", top.c_str());
        return false;
    }
    setenv("HALVEXA_ETC", etcDir.c_str(), 1);
    return Host_LayOutStationData(top);
}

void Host_EnterStation()
{
    const char* etc = std::getenv("HALVEXA_ETC");
    const std::string top = Host_StationFolder();
    if (Host_Exists("Config.xml") || !etc || top + "/etc" != etc || !Host_Exists(top + "/Config.xml"))
        return;
    if (chdir(top.c_str()) != 0)
        std::perror("halvexa-host: chdir");
}
