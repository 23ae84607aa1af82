// Folder creation and deletion.
#include <halvexa/fileutil.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "common/file/file_host.h"
#include "plat_file.h"

using hxfile::HostPath;

namespace {

constexpr size_t kTreePathSize = 261;

bool isDotEntry(const char* name)
{
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// Deletes one file of a walk; a read-only one is made writable first, as Windows needs.
bool deleteEntryFile(const std::string& full, uint32_t attributes)
{
    std::string host;
    if (!HostPath(full.c_str(), host))
        return false;
    if (attributes & PLAT_FILE_ATTRIBUTE_READONLY) {
        struct stat st;
        if (lstat(host.c_str(), &st) == 0 && !S_ISLNK(st.st_mode))
            chmod(host.c_str(), (st.st_mode & 07777) | S_IWUSR);
    }
    return unlink(host.c_str()) == 0;
}

}  // namespace

extern "C" {

HxResult FileUtil_MakeDir(const char* path)
{
    std::string host;
    if (!path || !HostPath(path, host) || mkdir(host.c_str(), 0777) != 0)
        return HX_E_FILE;
    return HX_OK;
}

HxResult FileUtil_MakeDirIfMissing(const char* path)
{
    if (FileUtil_Exists(path) == HX_OK)
        return HX_OK;
    return FileUtil_MakeDirTree(path);
}

HxResult FileUtil_MakeDirTree(const char* path)
{
    if (!path || std::strlen(path) >= 260)
        return HX_E_INVALIDARG;
    const char* scan = nullptr;
    if (hxfile::IsSharePath(path)) {
        // The share itself is never created: the scan starts behind the server name.
        const char* serverEnd = std::strchr(path + 2, '\\');
        scan = serverEnd ? std::strchr(serverEnd + 1, '\\') : nullptr;
        for (; scan; scan = std::strchr(scan + 1, '\\')) {
            std::string prefix(path, scan - path + 1);
            if (FileUtil_Exists(prefix.c_str()) != HX_OK && FileUtil_MakeDir(prefix.c_str()) != HX_OK)
                return HX_E_FILE;
        }
    } else {
        for (scan = std::strchr(path, '\\'); scan; scan = std::strchr(scan + 1, '\\')) {
            std::string prefix(path, scan - path);
            if (prefix.empty())
                continue;  // a path rooted at "\": the root exists
            if (FileUtil_Exists(prefix.c_str()) != HX_OK && FileUtil_MakeDir(prefix.c_str()) != HX_OK)
                return HX_E_FILE;
        }
    }
    if (FileUtil_Exists(path) != HX_OK)
        return FileUtil_MakeDir(path);
    return HX_OK;
}

HxResult FileUtil_RemoveDir(const char* path)
{
    std::string host;
    if (FileUtil_Exists(path) == HX_OK && HostPath(path, host))
        rmdir(host.c_str());
    return HX_OK;
}

HxResult FileUtil_DeleteTree(const char* path)
{
    return FileUtil_DeleteTreeCancelable(path, nullptr);
}

HxResult FileUtil_DeleteTreeCancelable(const char* path, const volatile uint32_t* cancel)
{
    if (!path || FileUtil_Exists(path) != HX_OK)
        return HX_E_FILE_NOSOURCE;
    std::string base(path);
    if (base.size() + 2 >= kTreePathSize)
        return HX_E_FAIL;
    PlatFind* find = nullptr;
    PlatFindEntry entry;
    if (Plat_FindFirst((base + "\\*").c_str(), &find, &entry) != PLAT_ERROR_SUCCESS)
        return HX_E_FAIL;
    HxResult rc = HX_OK;
    for (;;) {
        if (cancel && *cancel == 1) {
            Plat_FindClose(find);
            return HX_OK;
        }
        uint32_t step = Plat_FindNext(find, &entry);
        if (step == PLAT_ERROR_NO_MORE_FILES)
            break;
        if (step != PLAT_ERROR_SUCCESS) {
            rc = HX_E_FAIL;
            break;
        }
        if (isDotEntry(entry.name))
            continue;
        std::string full = base + "\\" + entry.name;
        if (full.size() >= kTreePathSize) {
            rc = HX_E_FAIL;
            break;
        }
        bool ok = (entry.attributes & PLAT_FILE_ATTRIBUTE_DIRECTORY) ? FileUtil_DeleteTree(full.c_str()) == HX_OK
                                                                     : deleteEntryFile(full, entry.attributes);
        if (!ok) {
            rc = HX_E_FAIL;
            break;
        }
    }
    Plat_FindClose(find);
    if (rc != HX_OK)
        return rc;
    std::string host;
    if (!HostPath(path, host) || rmdir(host.c_str()) != 0)
        return HX_E_FILE;
    return HX_OK;
}

}  // extern "C"
