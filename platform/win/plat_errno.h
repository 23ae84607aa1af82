// The Windows status code closest to a POSIX errno value, for the stand-ins' failures.
#pragma once

#include <cerrno>
#include <cstdint>

#include "plat.h"

inline uint32_t Plat_ErrnoToStatus(int e)
{
    switch (e) {
    case 0: return PLAT_ERROR_SUCCESS;
    case ENOENT:
    case ENXIO:
    case ENODEV: return PLAT_ERROR_FILE_NOT_FOUND;  // a device that is not there, too
    case ENOTDIR: return PLAT_ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EBUSY:
    case EWOULDBLOCK: return PLAT_ERROR_ACCESS_DENIED;  // a device that another holds, too
    case EEXIST: return PLAT_ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return PLAT_ERROR_DIR_NOT_EMPTY;
    case EXDEV: return PLAT_ERROR_NOT_SAME_DEVICE;
    case ENOSPC: return PLAT_ERROR_DISK_FULL;
    case ENOMEM: return PLAT_ERROR_NOT_ENOUGH_MEMORY;
    case ENAMETOOLONG: return PLAT_ERROR_FILENAME_TOO_LONG;
    case EBADF: return PLAT_ERROR_INVALID_HANDLE;
    case EINVAL: return PLAT_ERROR_INVALID_PARAMETER;
    default: return PLAT_ERROR_GEN_FAILURE;  // a device attached to the system is not functioning
    }
}

// Sets the status of errno as the thread's last error and returns it.
inline uint32_t Plat_FailErrno(int e)
{
    uint32_t code = Plat_ErrnoToStatus(e);
    Plat_SetLastError(code);
    return code;
}

inline uint32_t Plat_FailCode(uint32_t code)
{
    Plat_SetLastError(code);
    return code;
}

// Success, kept as the thread's last error too, as the Windows calls that set it on success do.
inline uint32_t Plat_Succeed()
{
    Plat_SetLastError(PLAT_ERROR_SUCCESS);
    return PLAT_ERROR_SUCCESS;
}
