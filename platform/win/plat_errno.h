// The Windows status code closest to a POSIX errno value, for the stand-ins' failures.
#pragma once

#include <cerrno>
#include <cstdint>

#include "plat.h"

inline uint32_t Plat_ErrnoToStatus(int e)
{
    switch (e) {
    case 0: return PLAT_ERROR_SUCCESS;
    case ENOENT: return PLAT_ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return PLAT_ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return PLAT_ERROR_ACCESS_DENIED;
    case EEXIST: return PLAT_ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return 145u;  // directory not empty
    case EXDEV: return 17u;       // not the same device
    case ENOSPC: return 112u;     // disk full
    case ENOMEM: return PLAT_ERROR_NOT_ENOUGH_MEMORY;
    case ENAMETOOLONG: return 206u;  // file name too long
    case EBADF: return 6u;           // invalid handle
    case EINVAL: return PLAT_ERROR_INVALID_PARAMETER;
    default: return 31u;  // a device attached to the system is not functioning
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
