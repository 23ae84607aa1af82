/* The library's only way to the platform: a small C API named for what each call does. The
   Windows calls of the original design map onto these; on Linux they are written on POSIX and
   read their settings from one folder (HALVEXA_ETC). Failures are Windows status codes, also
   kept as the thread's last error. */
#ifndef HALVEXA_PLAT_H
#define HALVEXA_PLAT_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Windows status codes that the stand-ins return: every one of them, here alone. */
#define PLAT_ERROR_SUCCESS              0u
#define PLAT_ERROR_INVALID_FUNCTION     1u
#define PLAT_ERROR_FILE_NOT_FOUND       2u
#define PLAT_ERROR_PATH_NOT_FOUND       3u
#define PLAT_ERROR_ACCESS_DENIED        5u
#define PLAT_ERROR_INVALID_HANDLE       6u
#define PLAT_ERROR_NOT_ENOUGH_MEMORY    8u
#define PLAT_ERROR_INVALID_DATA         13u
#define PLAT_ERROR_NOT_SAME_DEVICE      17u
#define PLAT_ERROR_NO_MORE_FILES        18u
#define PLAT_ERROR_WRITE_FAULT          29u
#define PLAT_ERROR_READ_FAULT           30u
#define PLAT_ERROR_GEN_FAILURE          31u
#define PLAT_ERROR_HANDLE_EOF           38u
#define PLAT_ERROR_NOT_SUPPORTED        50u
#define PLAT_ERROR_BAD_NETPATH          53u
#define PLAT_ERROR_BAD_NET_NAME         67u
#define PLAT_ERROR_FILE_EXISTS          80u
#define PLAT_ERROR_ALREADY_ASSIGNED     85u
#define PLAT_ERROR_INVALID_PARAMETER    87u
#define PLAT_ERROR_DISK_FULL            112u
#define PLAT_ERROR_INSUFFICIENT_BUFFER  122u
#define PLAT_ERROR_DIR_NOT_EMPTY        145u
#define PLAT_ERROR_ALREADY_EXISTS       183u
#define PLAT_ERROR_FILENAME_TOO_LONG    206u
#define PLAT_ERROR_MORE_DATA            234u
#define PLAT_ERROR_NOT_OWNER            288u
#define PLAT_ERROR_SERVICE_DOES_NOT_EXIST 1060u
#define PLAT_ERROR_SESSION_CREDENTIAL_CONFLICT 1219u
#define PLAT_ERROR_PRIVILEGE_NOT_HELD   1314u
#define PLAT_ERROR_NOT_CONNECTED        2250u

/* The folder that holds every stand-in's settings: $HALVEXA_ETC, else PLAT_DEFAULT_ETC. */
#define PLAT_DEFAULT_ETC "/etc/halvexa"
const char* Plat_EtcDir(void);

/* Thread-local last error, as Windows keeps it. */
uint32_t Plat_GetLastError(void);
void Plat_SetLastError(uint32_t code);

/* Turns a path as the system builds it (backslashes, drive letters, UNC names) into a host path:
   backslashes become slashes; "\\server\share\rest" maps through the share map (shares.conf),
   "X:\rest" through the drive map (drives.conf); any other path passes unchanged. In the rest of
   a share or drive path, "." and empty parts are dropped and ".." takes back the part before it,
   never rising above the share or the drive (as on Windows), so the result stays inside the
   mapped folder. Writes a terminated path into out and returns 0, or returns (and sets as last
   error) PLAT_ERROR_BAD_NETPATH for an unmapped share, PLAT_ERROR_PATH_NOT_FOUND for an unmapped
   drive, PLAT_ERROR_INVALID_PARAMETER for a null argument and PLAT_ERROR_INSUFFICIENT_BUFFER when
   out is too small. */
uint32_t Plat_HostPath(const char* path, char* out, size_t outSize);

#ifdef __cplusplus
}

#include <string>

/* C++ form of Plat_HostPath: the host path, or "" with the status in *error. */
inline std::string Plat_HostPathString(const std::string& path, uint32_t* error = nullptr)
{
    char buf[4096];
    uint32_t rc = Plat_HostPath(path.c_str(), buf, sizeof buf);
    if (error)
        *error = rc;
    return rc == PLAT_ERROR_SUCCESS ? std::string(buf) : std::string();
}
#endif

#endif
