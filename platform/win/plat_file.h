/* The Windows file calls that the file utilities and the secure store make: folder searches,
   moves, file handles with explicit write-through, volume queries. Paths are the system's own
   texts; each call turns them into host paths with Plat_HostPath. Failures are Windows status
   codes, also kept as the thread's last error.

   Share modes have no meaning on Linux and are accepted unchecked. */
#ifndef HALVEXA_PLAT_FILE_H
#define HALVEXA_PLAT_FILE_H

#include <stddef.h>
#include <stdint.h>

#include "plat.h"

#ifdef __cplusplus
extern "C" {
#endif

#define PLAT_FILE_ATTRIBUTE_READONLY 0x1u
#define PLAT_FILE_ATTRIBUTE_DIRECTORY 0x10u
#define PLAT_FILE_ATTRIBUTE_NORMAL 0x80u

/* Folder search. The entries of a folder come as Windows gives them: "." and ".." first, then
   the names in case-insensitive order. A symbolic link is reported as what it is, never as the
   folder it may point to, so that a walk that deletes never leaves the tree it was given. */
typedef struct PlatFindEntry {
    char name[513];
    uint32_t attributes;
} PlatFindEntry;
typedef struct PlatFind PlatFind;

/* pattern: folder, a backslash and a name pattern with "*" and "?" ("*" and "*.*" match every
   entry). 0 with the first entry; PLAT_ERROR_PATH_NOT_FOUND when the folder cannot be read,
   PLAT_ERROR_FILE_NOT_FOUND when nothing matches. */
uint32_t Plat_FindFirst(const char* pattern, PlatFind** find, PlatFindEntry* entry);
/* 0 with the next entry, or PLAT_ERROR_NO_MORE_FILES. */
uint32_t Plat_FindNext(PlatFind* find, PlatFindEntry* entry);
void Plat_FindClose(PlatFind* find);

/* Moves a file or folder. Without PLAT_MOVEFILE_REPLACE_EXISTING an existing destination gives
   PLAT_ERROR_ALREADY_EXISTS (checked atomically); with PLAT_MOVEFILE_WRITE_THROUGH the move is
   on disk before the call returns. A move to another file system gives
   PLAT_ERROR_NOT_SAME_DEVICE. */
#define PLAT_MOVEFILE_REPLACE_EXISTING 0x1u
#define PLAT_MOVEFILE_WRITE_THROUGH 0x8u
uint32_t Plat_MoveFile(const char* from, const char* to, uint32_t flags);

/* Replaces the file at path (turned into a host path with Plat_HostPath, as every call here
   does) by size bytes of data, whole or not at all: a scratch file beside it (with the target's
   mode, or newMode less the umask when there is no target yet) is written whole and synced,
   renamed over the target, and the folder is synced, so that after a crash or a power loss the
   path holds either the old file or the new one. A link is followed: the file it names is
   replaced. Anything but a regular file as the target (a folder, a device, a pipe) gives
   PLAT_ERROR_INVALID_FUNCTION. The new file also takes the old one's owner and group, where the
   process may give them (root may; others their own groups).
   On any failure the scratch file is removed and the target is left as it was, except that
   PLAT_ERROR_WRITE_FAULT also comes when only the folder's sync failed after the rename: the new
   file is then in place but may not survive a power loss. Failures before the scratch file exists
   carry the system's reason (PLAT_ERROR_FILE_NOT_FOUND, PLAT_ERROR_ACCESS_DENIED, ...); a failure
   after it is PLAT_ERROR_DISK_FULL or PLAT_ERROR_WRITE_FAULT. */
uint32_t Plat_ReplaceFile(const char* path, const void* data, size_t size, uint32_t newMode);
/* As Plat_ReplaceFile, but a link at path is not followed: the link itself is replaced by the
   new file (with newMode less the umask), and whatever it named is left as it was. For files in
   folders that others may write to. */
uint32_t Plat_ReplaceFileNoFollow(const char* path, const void* data, size_t size, uint32_t newMode);

/* File handles. */
typedef struct PlatFile PlatFile;
#define PLAT_GENERIC_READ 0x80000000u
#define PLAT_GENERIC_WRITE 0x40000000u
#define PLAT_CREATE_NEW 1u
#define PLAT_CREATE_ALWAYS 2u
#define PLAT_OPEN_EXISTING 3u
#define PLAT_OPEN_ALWAYS 4u
#define PLAT_TRUNCATE_EXISTING 5u
#define PLAT_FILE_FLAG_WRITE_THROUGH 0x80000000u
#define PLAT_FILE_FLAG_NO_BUFFERING 0x20000000u

/* flags: PLAT_FILE_ATTRIBUTE_NORMAL and the two flags above. Without buffering, writes go
   straight to the device where the file system allows it (their size and buffer should then be
   multiples of 4096); elsewhere they are written through. New files get mode 0600. */
uint32_t Plat_FileOpen(const char* path, uint32_t access, uint32_t share, uint32_t disposition, uint32_t flags,
                       PlatFile** file);
uint32_t Plat_FileWrite(PlatFile* file, const void* data, uint32_t size, uint32_t* written);
/* Moves the file pointer to offset from the start. */
uint32_t Plat_FileSeek(PlatFile* file, uint64_t offset);
/* Cuts or extends the file at the file pointer. */
uint32_t Plat_FileSetEnd(PlatFile* file);
uint32_t Plat_FileFlush(PlatFile* file);
uint32_t Plat_FileClose(PlatFile* file);

/* Free space of the volume that holds path: bytes available to the caller, total bytes, free
   bytes (each may be null). */
uint32_t Plat_DiskFreeSpace(const char* path, uint64_t* availableToCaller, uint64_t* totalBytes,
                            uint64_t* freeBytes);

/* Storage device number of a volume opened as "\\.\X:": the drive maps to its folder (drives.conf),
   and the number is the device id of the file system that holds that folder, which differs
   between volumes. type is 7 (disk); partition is 0. */
uint32_t Plat_VolumeDeviceNumber(const char* devicePath, uint32_t* type, uint32_t* number, uint32_t* partition);

#ifdef __cplusplus
}
#endif

#endif
