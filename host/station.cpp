// The embedded default station: when no settings folder is named (HALVEXA_ETC unset), the host
// lays out a station of its own on first use and points the library at it, so that every
// subcommand runs on a fresh machine without setup. Pieces already there are kept as they are;
// a missing one is built in a scratch folder inside the station and moved into place whole, so
// that a layout cut short (a full disk, a killed host) leaves whole pieces and no half-written
// file, and the next run lays out the rest. A damaged piece is refused. What the pieces hold is in
// station_data.cpp.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <halvexa/fileutil.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "host.h"
#include "station_pieces.h"

namespace {

// Folders of the station that start empty.
const char* const kFolders[] = {"etc", "db", "log", "d", "shares/nas1/rec", "Server"};

// Creates path and its missing parents. "" or the system's reason.
std::string makeFolders(const std::string& path)
{
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/')
            continue;
        if (mkdir(path.substr(0, pos).c_str(), 0700) != 0 && errno != EEXIST)
            return std::strerror(errno);
    }
    return "";
}

std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

bool cannot(const std::string& what, const std::string& path, const std::string& why)
{
    std::fprintf(stderr, "halvexa-host: cannot %s %s: %s\n", what.c_str(), path.c_str(), why.c_str());
    return false;
}

// Builds the missing pieces in scratch, then moves each into place.
bool layOutPieces(const std::string& top, const std::vector<const StationPiece*>& missing)
{
    const std::string scratch = top + "/.layout";
    if (mkdir(scratch.c_str(), 0700) != 0)
        return cannot("create the station folder", scratch, std::strerror(errno));
    bool ok = true;
    for (size_t i = 0; ok && i < missing.size(); ++i) {
        const std::string file = scratch + "/" + missing[i]->path;
        std::string why = makeFolders(folderOf(file));
        if (why.empty())
            why = Station_BuildPiece(*missing[i], scratch, top);
        if (!why.empty())
            ok = cannot("lay out the station file", top + "/" + missing[i]->path, why);
    }
    for (size_t i = 0; ok && i < missing.size(); ++i) {
        const std::string file = top + "/" + missing[i]->path;
        std::string why = makeFolders(folderOf(file));
        rmdir(file.c_str());  // an empty store folder, which the whole one replaces
        // The move is written through: once it returns, the piece is in place on the disk.
        HxResult rc = HX_OK;
        if (why.empty() && (rc = FileUtil_MoveFile((scratch + "/" + missing[i]->path).c_str(), file.c_str())) != HX_OK)
            why = Host_Code(rc);
        if (!why.empty())
            ok = cannot("lay out the station file", file, why);
    }
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    return ok;
}

// Called with the station folder locked, so that two hosts starting at once lay it out once.
bool layOut(const std::string& top)
{
    std::error_code ec;
    std::filesystem::remove_all(top + "/.layout", ec);  // left by a host that was ended half-way
    std::vector<const StationPiece*> missing;
    for (const auto& piece : Station_Pieces()) {
        const std::string file = top + "/" + piece.path;
        std::string why;
        switch (Station_CheckPiece(piece, file, &why)) {
        case StationPieceState::Missing:
            missing.push_back(&piece);
            break;
        case StationPieceState::Damaged:
            std::fprintf(stderr,
                         "halvexa-host: the station file %s is damaged (%s): remove it, or the whole station "
                         "folder %s, and the next command lays it out anew\n",
                         file.c_str(), why.c_str(), top.c_str());
            return false;
        case StationPieceState::Whole:
            break;
        }
    }
    if (!missing.empty() && !layOutPieces(top, missing))
        return false;
    for (const char* sub : kFolders) {
        std::string why = makeFolders(top + "/" + sub);
        if (!why.empty())
            return cannot("create the station folder", top + "/" + sub, why);
    }
    return true;
}

std::string stationFolderOnce()
{
    const char* named = std::getenv("HALVEXA_STATION");
    if (named && *named)
        return Host_CallerPath(named);
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && *state)
        return Host_CallerPath(std::string(state) + "/halvexa/station");
    const char* home = std::getenv("HOME");
    return Host_CallerPath(std::string(home && *home ? home : "/tmp") + "/.local/state/halvexa/station");
}

bool usesStation()
{
    const char* etc = std::getenv("HALVEXA_ETC");
    return !etc || !*etc;
}

}  // namespace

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

std::string Host_StationFolder()
{
    // Taken once, before the host changes into the station: a relative HALVEXA_STATION names a
    // folder of the caller's.
    static const std::string folder = stationFolderOnce();
    return folder;
}

std::string Host_StationRefusal()
{
    if (usesStation() && Host_StationFolder().find('\n') != std::string::npos)
        return "HALVEXA_STATION: the station folder's name holds a line break, which its settings files "
               "cannot carry";
    return "";
}

bool Host_PrepareStation()
{
    if (!usesStation())
        return true;  // the caller's own settings
    const std::string top = Host_StationFolder();
    std::string why = makeFolders(top);
    if (!why.empty())
        return cannot("create the station folder", top, why);
    int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return cannot("open the station folder", top, std::strerror(errno));
    // A folder that cannot be locked (some network file systems) is laid out unlocked.
    int locked;
    do
        locked = flock(fd, LOCK_EX);
    while (locked != 0 && errno == EINTR);
    const bool ok = layOut(top);
    close(fd);  // and with it the lock
    if (ok)
        setenv("HALVEXA_ETC", (top + "/etc").c_str(), 1);
    return ok;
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
