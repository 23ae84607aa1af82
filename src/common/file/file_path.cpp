// Path tests and parts, attributes and sizes.
#include <halvexa/fileutil.h>
#include <halvexa/str.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

#include "common/file/file_host.h"

using hxfile::HostPath;
using hxfile::IsSharePath;

namespace {

constexpr uint32_t kModeRead = 0x100, kModeWrite = 0x80, kModeDir = 0x4000;

void setFlags(uint32_t mode, uint32_t* readable, uint32_t* writable, uint32_t* directory)
{
    if (readable)
        *readable = (mode & kModeRead) ? 1 : 0;
    if (writable)
        *writable = (mode & kModeWrite) ? 1 : 0;
    if (directory)
        *directory = (mode & S_IFMT) == kModeDir ? 1 : 0;
}

bool isDriveColon(const char* p)
{
    return std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':';
}

// Brings a path of 2..256 characters into the form that is examined; false for a malformed
// share part.
bool normalise(const char* path, char* p, size_t size)
{
    Str_Copy(p, path, size);
    size_t n = std::strlen(p);
    if (!IsSharePath(p)) {
        if (isDriveColon(p) && (n == 2 || (n == 3 && p[2] == '\\'))) {
            p[2] = '\\';
            p[3] = '\0';
        } else if (p[n - 1] == '\\') {
            p[n - 1] = '\0';
        }
        return true;
    }
    char* serverEnd = std::strchr(p + 2, '\\');
    if (!serverEnd || serverEnd == p + 2 || serverEnd[1] == '\0' || std::strstr(serverEnd, "\\\\"))
        return false;
    char* shareEnd = std::strchr(serverEnd + 1, '\\');
    if (!shareEnd) {
        p[n] = '\\';
        p[n + 1] = '\0';
    } else if (shareEnd[1] != '\0' && p[n - 1] == '\\') {
        p[n - 1] = '\0';
    }
    return true;
}

}  // namespace

extern "C" {

HxResult FileUtil_Exists(const char* path)
{
    std::string host;
    if (!path || !HostPath(path, host))
        return HX_E_FILE;
    return access(host.c_str(), F_OK) == 0 ? HX_OK : HX_E_FILE;
}

HxResult FileUtil_FileName(const char* path, char* out, size_t outSize)
{
    if (!path || !out || outSize == 0)
        return HX_E_INVALIDARG;
    const char* cut = std::strrchr(path, '\\');
    return hxfile::CopyOut(cut ? cut + 1 : "", out, outSize) ? HX_OK : HX_E_INVALIDARG;
}

HxResult FileUtil_FolderOf(const char* path, char* out, size_t outSize)
{
    if (!path || !out || outSize == 0)
        return HX_E_INVALIDARG;
    const char* cut = std::strrchr(path, '\\');
    std::string folder = cut ? std::string(path, cut - path) : std::string(".");
    return hxfile::CopyOut(folder, out, outSize) ? HX_OK : HX_E_INVALIDARG;
}

int FileUtil_IsDriveRoot(const char* text)
{
    return text && isDriveColon(text) && text[2] == '\\' && text[3] == '\0' ? 1 : 0;
}

int FileUtil_IsShareRoot(const char* text)
{
    if (!text || !IsSharePath(text))
        return 0;
    const char* serverEnd = std::strchr(text + 2, '\\');
    if (!serverEnd || serverEnd == text + 2 || serverEnd[1] == '\0')
        return 0;
    return std::strchr(serverEnd + 1, '\\') ? 0 : 1;
}

HxResult FileUtil_GetPathAttributes(const char* path, uint32_t* readable, uint32_t* writable, uint32_t* directory)
{
    if (!path)
        return HX_E_INVALIDARG;
    size_t n = std::strlen(path);
    if (n < 2 || n > 256)
        return HX_E_FILE;
    char p[260];
    if (!normalise(path, p, 257))
        return HX_E_FILE;
    std::string host;
    struct stat st;
    if (!HostPath(p, host) || stat(host.c_str(), &st) != 0)
        return HX_E_FAIL;
    setFlags(st.st_mode, readable, writable, directory);
    return HX_OK;
}

HxResult FileUtil_GetStreamAttributes(FILE* stream, uint32_t* readable, uint32_t* writable, uint32_t* directory)
{
    if (!stream)
        return HX_E_INVALIDARG;
    struct stat st;
    if (fstat(fileno(stream), &st) != 0)
        return HX_E_FAIL;
    setFlags(st.st_mode, readable, writable, directory);
    return HX_OK;
}

HxResult FileUtil_GetStreamSize(FILE* stream, uint32_t* size)
{
    struct stat st;
    if (!stream || !size || fstat(fileno(stream), &st) != 0)
        return HX_E_FAIL;
    *size = static_cast<uint32_t>(st.st_size);
    return HX_OK;
}

HxResult FileUtil_GetFileSize(const char* path, uint32_t* size)
{
    std::string host;
    struct stat st;
    if (!path || !size || !HostPath(path, host) || stat(host.c_str(), &st) != 0)
        return HX_E_FAIL;
    *size = static_cast<uint32_t>(st.st_size);
    return HX_OK;
}

HxResult FileUtil_CheckReadableFile(const char* path)
{
    if (FileUtil_Exists(path) != HX_OK)
        return HX_E_FILE_MISSING;
    uint32_t readable = 0, directory = 0;
    if (FileUtil_GetPathAttributes(path, &readable, nullptr, &directory) != HX_OK || directory)
        return HX_E_FILE;
    return readable ? HX_OK : HX_E_FILE_NOTREADABLE;
}

HxResult FileUtil_CheckWritableFile(const char* path)
{
    if (FileUtil_Exists(path) != HX_OK)
        return HX_E_FILE_MISSING;
    uint32_t writable = 0, directory = 0;
    if (FileUtil_GetPathAttributes(path, nullptr, &writable, &directory) != HX_OK || directory)
        return HX_E_FILE;
    return writable ? HX_OK : HX_E_FILE_NOTWRITABLE;
}

HxResult FileUtil_CheckWritableDir(const char* path)
{
    uint32_t writable = 0, directory = 0;
    if (!path || FileUtil_GetPathAttributes(path, nullptr, &writable, &directory) != HX_OK || !directory)
        return HX_E_FILE_NOTDIR;
    return writable ? HX_OK : HX_E_FILE_NOTWRITABLE;
}

HxResult FileUtil_CheckTargetPath(const char* path)
{
    if (!path)
        return HX_E_INVALIDARG;
    const char* cut = std::strrchr(path, '\\');
    if (!cut || cut[1] == '\0')
        return HX_E_FILE;
    size_t folderLength = static_cast<size_t>(cut - path);
    if (folderLength > 256 || std::strlen(cut + 1) > 256)
        return HX_E_FILE;
    std::string folder(path, folderLength);
    HxResult rc = FileUtil_CheckWritableDir(folder.c_str());
    if (rc != HX_OK)
        return rc;
    for (char ch : {':', '<', '>', '*', '|'}) {
        int found = 0;
        if (Str_HasSeparator(cut + 1, ch, &found) != HX_OK || found)
            return HX_E_FILE;
    }
    return HX_OK;
}

}  // extern "C"
