/* File utilities: path tests, folder creation and deletion, file copy and move, sizes and access
   rights, free space, volume device numbers, folder listings, network-share connections and a
   named mutex shared between processes.

   Paths are narrow text in the system's own form (backslashes, drive letters, "\\server\share"
   names); each call on the file system maps them to host paths. Nothing here logs or keeps
   state. Results: 0, HX_E_FILE_* codes, HX_E_INVALIDARG, or -1 where the runtime library's call
   failed without a code of its own.

   Output texts take the size of their buffer; a result that does not fit fails with
   HX_E_INVALIDARG and leaves an empty text. */
#ifndef HALVEXA_FILEUTIL_H
#define HALVEXA_FILEUTIL_H

#include <stdint.h>
#include <stdio.h>

#include <halvexa/result.h>

HALVEXA_BEGIN_C

#define FILEUTIL_NAME_SIZE 513

/* A folder listing, owned by the caller: names points to capacity slots (allocated with malloc
   or ZeroAlloc, capacity at least 1) of which the first count hold names. A listing that needs
   more slots replaces the array by one of twice the capacity and frees the old one; the caller
   frees names when done. */
typedef struct FileNameList {
    int32_t count;
    int32_t capacity;
    char (*names)[FILEUTIL_NAME_SIZE];
} FileNameList;

/* Path tests and parts. */
/* 0 when the path exists, else HX_E_FILE. */
HALVEXA_API HxResult FileUtil_Exists(const char* path);
/* The text after the last backslash, or "" when there is none. */
HALVEXA_API HxResult FileUtil_FileName(const char* path, char* out, size_t outSize);
/* The text before the last backslash, or "." when there is none. */
HALVEXA_API HxResult FileUtil_FolderOf(const char* path, char* out, size_t outSize);
/* 1 for a letter followed by ":\" and nothing else, else 0. */
HALVEXA_API int FileUtil_IsDriveRoot(const char* text);
/* 1 for "\\server\share" (a non-empty share without a further backslash), else 0. */
HALVEXA_API int FileUtil_IsShareRoot(const char* text);
/* Owner-read, owner-write and folder flags (each out pointer may be null; each gets 1 or 0).
   HX_E_INVALIDARG for a null path; HX_E_FILE for a length outside 2..256 or a malformed share
   part; -1 when the path cannot be examined. A drive ("C:") is examined as its root ("C:\"), a
   share as "\\server\share\"; any other path loses one trailing backslash. */
HALVEXA_API HxResult FileUtil_GetPathAttributes(const char* path, uint32_t* readable, uint32_t* writable,
                                                uint32_t* directory);
/* The same flags of an open stream: HX_E_INVALIDARG for a null stream, -1 when its status cannot
   be read. */
HALVEXA_API HxResult FileUtil_GetStreamAttributes(FILE* stream, uint32_t* readable, uint32_t* writable,
                                                  uint32_t* directory);
/* Size of an open stream (low 32 bits): -1 for a null stream or an unreadable status. */
HALVEXA_API HxResult FileUtil_GetStreamSize(FILE* stream, uint32_t* size);
/* Size of a file (low 32 bits): -1 when the path cannot be examined. */
HALVEXA_API HxResult FileUtil_GetFileSize(const char* path, uint32_t* size);
/* 0 for a readable file; HX_E_FILE_MISSING, HX_E_FILE (attributes unreadable, or a folder),
   HX_E_FILE_NOTREADABLE. */
HALVEXA_API HxResult FileUtil_CheckReadableFile(const char* path);
/* 0 for a writable file; HX_E_FILE_MISSING, HX_E_FILE, HX_E_FILE_NOTWRITABLE. */
HALVEXA_API HxResult FileUtil_CheckWritableFile(const char* path);
/* 0 for a writable folder; HX_E_FILE_NOTDIR (attributes unreadable, or not a folder),
   HX_E_FILE_NOTWRITABLE. */
HALVEXA_API HxResult FileUtil_CheckWritableDir(const char* path);
/* 0 when the path names a file that may be written: a non-empty name (at most 256 characters)
   without any of ":<>*|", in a writable folder. HX_E_FILE for a bad name, else the folder check's
   code. */
HALVEXA_API HxResult FileUtil_CheckTargetPath(const char* path);

/* Folders and files. */
/* 0 or HX_E_FILE. */
HALVEXA_API HxResult FileUtil_MakeDir(const char* path);
/* 0 when the path exists, else FileUtil_MakeDirTree. */
HALVEXA_API HxResult FileUtil_MakeDirIfMissing(const char* path);
/* Creates every missing folder of the path (never a share itself): 0 or the first failing
   creation's code; HX_E_INVALIDARG for a path of 260 characters or more. */
HALVEXA_API HxResult FileUtil_MakeDirTree(const char* path);
/* Removes an empty folder when the path exists; always 0. */
HALVEXA_API HxResult FileUtil_RemoveDir(const char* path);
HALVEXA_API HxResult FileUtil_DeleteTree(const char* path);
/* Deletes the folder and all it holds. A cancel flag (may be null) that holds 1 before a search
   step ends the walk with 0, the rest staying in place. 0; HX_E_FILE_NOSOURCE when the path does
   not exist; HX_E_FILE when the emptied folder cannot be removed; -1 on other failures. Symbolic
   links are deleted, never followed. */
HALVEXA_API HxResult FileUtil_DeleteTreeCancelable(const char* path, const volatile uint32_t* cancel);
/* Copies a file in 32 KiB steps: 0; -1 when a file cannot be opened or a read or write fails (the
   partial destination stays); HX_E_NOMEM. */
HALVEXA_API HxResult FileUtil_CopyFile(const char* source, const char* destination);
/* Moves a file, written through, never over an existing destination; a null destination moves
   it to a fresh name in its own folder. 0; HX_E_FILE_NOSOURCE; HX_E_FILE when the move fails. */
HALVEXA_API HxResult FileUtil_MoveFile(const char* source, const char* destination);
/* 0; HX_E_INVALIDARG for null or empty text; -1 when the removal fails (folders included). */
HALVEXA_API HxResult FileUtil_DeleteFile(const char* path);
/* pattern: folder, backslash, and "base.*" or "*.ext": deletes the folder's entries whose name
   begins with base, or whose extension (after the last dot) begins with ext; failures to delete
   are ignored. 0; HX_E_INVALIDARG for null; -1 for empty text or a name without a dot. */
HALVEXA_API HxResult FileUtil_DeleteByPattern(const char* pattern);
/* Creates the file anew (or empties it) and gives it length zero bytes; always 0. */
HALVEXA_API HxResult FileUtil_SetFileLength(const char* path, uint32_t length);
/* Appends the folder's entries other than "." and ".." to list, files and folders alike. 0 (also
   when the folder cannot be searched, the list left as it is); -1 when the search fails midway or
   the list cannot grow (the names so far kept); HX_E_INVALIDARG for a null argument. */
HALVEXA_API HxResult FileUtil_ListFolder(const char* folder, FileNameList* list);

/* Volumes and shares. */
/* The storage device number of the volume of a path with a drive letter, as decimal text. 0;
   HX_E_INVALIDARG for null arguments or a text that does not fit; HX_E_FILE_VOLUME. */
HALVEXA_API HxResult FileUtil_GetDeviceNumber(const char* path, char* out, size_t outSize);
/* Total bytes and bytes available to the caller of the volume of a path (2..256 characters,
   beginning with two backslashes or holding a colon). 0; HX_E_INVALIDARG; HX_E_FILE_NOSOURCE;
   HX_E_FILE_VOLUME. */
HALVEXA_API HxResult FileUtil_GetDiskSpace(const char* path, uint64_t* totalBytes, uint64_t* freeBytes);
/* Connects a disk share under "domain\user" (or user alone; at most 193 characters). domain and
   user may be null or empty. 0; HX_E_INVALIDARG for a null local or remote name or a user text
   that is too long; HX_E_FILE_CONNECT. */
HALVEXA_API HxResult FileUtil_ConnectShare(const char* localName, const char* remoteName, const char* domain,
                                           const char* user, const char* password);
/* 0; HX_E_INVALIDARG for null; HX_E_FILE_DISCONNECT. */
HALVEXA_API HxResult FileUtil_DisconnectShare(const char* name);

/* Named mutex: shared by every process that creates it from the same number, and released by
   the system when its holder dies. */
typedef struct NamedMutex* NamedMutexHandle;
#define NAMEDMUTEX_INFINITE 0xFFFFFFFFu
/* Opens or creates the mutex named by the number's decimal text, not owned; stores its handle, or
   null on failure. Always 0. */
HALVEXA_API HxResult NamedMutex_Create(NamedMutexHandle* handle, uint32_t number);
/* Waits until the calling thread owns the mutex or the time-out (NAMEDMUTEX_INFINITE: none)
   passes. A thread may wait again on a mutex it owns; it then releases it as often. */
HALVEXA_API void NamedMutex_Wait(NamedMutexHandle handle, uint32_t timeoutMs);
/* 0, or -1 when the calling thread does not own the mutex. */
HALVEXA_API HxResult NamedMutex_Release(NamedMutexHandle handle);
/* Closes the handle: 0, or -1 for a null handle. The variable keeps its value. */
HALVEXA_API HxResult NamedMutex_Close(NamedMutexHandle* handle);

HALVEXA_END_C

#endif
