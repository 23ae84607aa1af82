// Folder searches over readdir, with the entry order Windows gives.
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "plat_errno.h"
#include "plat_file.h"

struct PlatFind {
    std::vector<PlatFindEntry> entries;
    size_t next = 0;
};

static void fillEntry(PlatFindEntry& e, const std::string& name, const struct stat* st)
{
    std::memset(&e, 0, sizeof e);
    name.copy(e.name, sizeof e.name - 1);
    if (!st) {
        e.attributes = PLAT_FILE_ATTRIBUTE_DIRECTORY;
        return;
    }
    if (S_ISDIR(st->st_mode))
        e.attributes |= PLAT_FILE_ATTRIBUTE_DIRECTORY;
    if (!(st->st_mode & S_IWUSR))
        e.attributes |= PLAT_FILE_ATTRIBUTE_READONLY;
    if (!e.attributes)
        e.attributes = PLAT_FILE_ATTRIBUTE_NORMAL;
}

static bool matches(const std::string& pattern, const char* name)
{
    if (pattern == "*" || pattern == "*.*")
        return true;
    return fnmatch(pattern.c_str(), name, FNM_CASEFOLD | FNM_PERIOD) == 0;
}

extern "C" uint32_t Plat_FindFirst(const char* pattern, PlatFind** find, PlatFindEntry* entry)
{
    if (!pattern || !find || !entry)
        return Plat_FailCode(PLAT_ERROR_INVALID_PARAMETER);
    *find = nullptr;
    std::string p(pattern);
    size_t cut = p.find_last_of("\\/");
    std::string folder = cut == std::string::npos ? "." : p.substr(0, cut);
    std::string name = cut == std::string::npos ? p : p.substr(cut + 1);
    if (folder.empty())
        folder = "\\";
    uint32_t error = 0;
    std::string host = Plat_HostPathString(folder, &error);
    if (error)
        return Plat_FailCode(error);
    DIR* dir = opendir(host.c_str());
    if (!dir)
        return Plat_FailCode(errno == ENOENT || errno == ENOTDIR ? PLAT_ERROR_PATH_NOT_FOUND : Plat_ErrnoToStatus(errno));
    auto* f = new (std::nothrow) PlatFind;
    if (!f) {
        closedir(dir);
        return Plat_FailCode(PLAT_ERROR_NOT_ENOUGH_MEMORY);
    }
    std::vector<PlatFindEntry> named;
    int dfd = dirfd(dir);
    for (struct dirent* d; (d = readdir(dir)) != nullptr;) {
        if (!matches(name, d->d_name))
            continue;
        bool dot = std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0;
        struct stat st;
        PlatFindEntry e;
        fillEntry(e, d->d_name, fstatat(dfd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 ? &st : nullptr);
        (dot ? f->entries : named).push_back(e);
    }
    closedir(dir);
    std::sort(f->entries.begin(), f->entries.end(),
              [](const PlatFindEntry& a, const PlatFindEntry& b) { return std::strlen(a.name) < std::strlen(b.name); });
    std::sort(named.begin(), named.end(),
              [](const PlatFindEntry& a, const PlatFindEntry& b) { return strcasecmp(a.name, b.name) < 0; });
    f->entries.insert(f->entries.end(), named.begin(), named.end());
    if (f->entries.empty()) {
        delete f;
        return Plat_FailCode(PLAT_ERROR_FILE_NOT_FOUND);
    }
    *entry = f->entries[0];
    f->next = 1;
    *find = f;
    return PLAT_ERROR_SUCCESS;
}

extern "C" uint32_t Plat_FindNext(PlatFind* find, PlatFindEntry* entry)
{
    if (!find || !entry)
        return Plat_FailCode(PLAT_ERROR_INVALID_PARAMETER);
    if (find->next >= find->entries.size())
        return Plat_FailCode(PLAT_ERROR_NO_MORE_FILES);
    *entry = find->entries[find->next++];
    return PLAT_ERROR_SUCCESS;
}

extern "C" void Plat_FindClose(PlatFind* find)
{
    delete find;
}
