// Read-only copies of databases in write-ahead mode: the .db file alone, in a folder this process
// cannot write. They open read-only as files nothing changes.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "dbmsi_internal.h"

namespace dbmsi {
namespace {

bool Exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

// The file's header names write-ahead mode: write and read version 2.
bool InWriteAheadMode(const std::string& path)
{
    unsigned char header[20] = {};
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    size_t n = std::fread(header, 1, sizeof header, f);
    std::fclose(f);
    return n == sizeof header && std::memcmp(header, "SQLite format 3", 16) == 0 && header[18] == 2 &&
           header[19] == 2;
}

bool FolderWritable(const std::string& path)
{
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) == 0;
}

// path as the file name of an SQLite URI: "%", "?" and "#" escaped, an absolute path after an
// empty authority.
std::string Uri(const std::string& path)
{
    std::string uri = path[0] == '/' ? "file://" : "file:";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

}  // namespace

bool IsReadOnlyCopy(const std::string& path)
{
    // A -wal file may hold committed changes that the file lacks: such a copy is not read past them.
    return !path.empty() && InWriteAheadMode(path) && !Exists(path + "-wal") && !FolderWritable(path);
}

int OpenReadOnlyCopy(const std::string& path, sqlite3** db)
{
    return sqlite3_open_v2(Uri(path).c_str(), db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
}

bool StillReadOnlyCopy(const Database* d, const FileStamp& now)
{
    return now.size == d->stamp.size && now.modified.tv_sec == d->stamp.modified.tv_sec &&
           now.modified.tv_nsec == d->stamp.modified.tv_nsec && !Exists(d->path + "-wal");
}

}  // namespace dbmsi
