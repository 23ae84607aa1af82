// Volume facts and network-share connections.
#include <halvexa/fileutil.h>

#include <cstring>
#include <string>

#include "common/file/file_host.h"
#include "plat_file.h"
#include "plat_share.h"

extern "C" {

HxResult FileUtil_GetDeviceNumber(const char* path, char* out, size_t outSize)
{
    if (!path || !out || outSize == 0)
        return HX_E_INVALIDARG;
    const char* colon = std::strchr(path, ':');
    if (!colon)
        return HX_E_FILE_VOLUME;
    std::string device = "\\\\.\\" + std::string(path, colon - path + 1);
    uint32_t type = 0, number = 0, partition = 0;
    if (Plat_VolumeDeviceNumber(device.c_str(), &type, &number, &partition) != PLAT_ERROR_SUCCESS)
        return HX_E_FILE_VOLUME;
    return hxfile::CopyOut(std::to_string(number), out, outSize) ? HX_OK : HX_E_INVALIDARG;
}

HxResult FileUtil_GetDiskSpace(const char* path, uint64_t* totalBytes, uint64_t* freeBytes)
{
    if (!path || !totalBytes || !freeBytes)
        return HX_E_INVALIDARG;
    size_t n = std::strlen(path);
    if (n < 2 || n > 256)
        return HX_E_INVALIDARG;
    if (!hxfile::IsSharePath(path) && !std::strchr(path, ':'))
        return HX_E_FILE_NOSOURCE;
    uint64_t available = 0, total = 0;
    if (Plat_DiskFreeSpace(path, &available, &total, nullptr) != PLAT_ERROR_SUCCESS)
        return HX_E_FILE_VOLUME;
    *totalBytes = total;
    *freeBytes = available;
    return HX_OK;
}

HxResult FileUtil_ConnectShare(const char* localName, const char* remoteName, const char* domain, const char* user,
                               const char* password)
{
    if (!localName || !remoteName)
        return HX_E_INVALIDARG;
    std::string account = domain && *domain ? std::string(domain) + "\\" + (user ? user : "") : (user ? user : "");
    if (account.size() > 193)
        return HX_E_INVALIDARG;
    uint32_t rc = Plat_ShareConnect(localName, remoteName, account.c_str(), password, 0);
    return rc == PLAT_ERROR_SUCCESS ? HX_OK : HX_E_FILE_CONNECT;
}

HxResult FileUtil_DisconnectShare(const char* name)
{
    if (!name)
        return HX_E_INVALIDARG;
    return Plat_ShareCancel(name, PLAT_CONNECT_UPDATE_PROFILE, 0) == PLAT_ERROR_SUCCESS ? HX_OK : HX_E_FILE_DISCONNECT;
}

}  // extern "C"
