// File handles, moves and volume queries over POSIX.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <string>

#include "plat_errno.h"
#include "plat_file.h"
#include "plat_sync.h"

// Owns one descriptor. Plat_FileOpen creates it once the descriptor is open, and Plat_FileClose
// closes the descriptor and deletes it.
struct PlatFile {
    int fd = -1;
};

// Asking for neither read nor write gives O_RDONLY. Read and write with PLAT_CREATE_ALWAYS gives
// O_RDWR | O_CREAT | O_TRUNC; an unknown disposition gives -1, which the caller reports as an
// invalid parameter.
static int openFlags(uint32_t access, uint32_t disposition, int* flags)
{
    bool read = access & PLAT_GENERIC_READ, write = access & PLAT_GENERIC_WRITE;
    *flags = read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    switch (disposition) {
    // O_EXCL makes an existing file fail with EEXIST, which becomes PLAT_ERROR_ALREADY_EXISTS.
    case PLAT_CREATE_NEW: *flags |= O_CREAT | O_EXCL; break;
    case PLAT_CREATE_ALWAYS: *flags |= O_CREAT | O_TRUNC; break;
    case PLAT_OPEN_EXISTING: break;
    case PLAT_OPEN_ALWAYS: *flags |= O_CREAT; break;
    case PLAT_TRUNCATE_EXISTING: *flags |= O_TRUNC; break;
    default: return -1;
    }
    return 0;
}

// Once the arguments pass the null check, *file is null on every failure. Success does not reset
// the thread's last error, so callers must go by the returned status.
extern "C" uint32_t Plat_FileOpen(const char* path, uint32_t access, uint32_t /*share*/, uint32_t disposition,
                                  uint32_t flags, PlatFile** file)
{
    if (!path || !file)
        return Plat_FailCode(PLAT_ERROR_INVALID_PARAMETER);
    *file = nullptr;
    int oflags = 0;
    if (openFlags(access, disposition, &oflags) != 0)
        return Plat_FailCode(PLAT_ERROR_INVALID_PARAMETER);
    // O_DSYNC makes a write wait until its data has reached storage. Unbuffered files get it too,
    // so they stay written through when O_DIRECT has to be dropped.
    if (flags & (PLAT_FILE_FLAG_WRITE_THROUGH | PLAT_FILE_FLAG_NO_BUFFERING))
        oflags |= O_DSYNC;
    uint32_t error = 0;
    std::string host = Plat_HostPathString(path, &error);
    if (error)
        return Plat_FailCode(error);
    oflags |= O_CLOEXEC;
    int fd = -1;
    if (flags & PLAT_FILE_FLAG_NO_BUFFERING)
        fd = open(host.c_str(), oflags | O_DIRECT, 0600);
    // Only EINVAL from the direct attempt leads to a second open; another error, such as ENOENT,
    // is kept and reported below.
    if (fd < 0 && (!(flags & PLAT_FILE_FLAG_NO_BUFFERING) || errno == EINVAL))
        fd = open(host.c_str(), oflags, 0600);  // file systems without direct I/O (tmpfs)
    if (fd < 0)
        return Plat_FailErrno(errno);
    struct stat st;
    // POSIX lets a folder be opened for reading, so it is refused here with the same status that
    // EISDIR gives when opening for writing.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        return Plat_FailCode(PLAT_ERROR_ACCESS_DENIED);
    }
    auto* f = new (std::nothrow) PlatFile;
    if (!f) {
        close(fd);
        return Plat_FailCode(PLAT_ERROR_NOT_ENOUGH_MEMORY);
    }
    f->fd = fd;
    *file = f;
    return PLAT_ERROR_SUCCESS;
}

// Null data is accepted when size is 0, and then nothing is written.
extern "C" uint32_t Plat_FileWrite(PlatFile* file, const void* data, uint32_t size, uint32_t* written)
{
    if (!file || (!data && size))
        return Plat_FailCode(PLAT_ERROR_INVALID_PARAMETER);
    uint32_t done = 0;
    const auto* p = static_cast<const char*>(data);
    // write may take only part of the data. With size 10000 and a first result of 4096, the next
    // round starts at p + 4096 with 5904 bytes left.
    while (done < size) {
        ssize_t n = write(file->fd, p + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        // The flag is cleared on the descriptor, so later writes go without direct I/O too.
        // Testing for it first ends the retries: EINVAL without O_DIRECT falls through to the
        // failure below.
        if (n < 0 && errno == EINVAL && (fcntl(file->fd, F_GETFL) & O_DIRECT)) {
            // Direct I/O refused this buffer or size: go on written through.
            fcntl(file->fd, F_SETFL, fcntl(file->fd, F_GETFL) & ~O_DIRECT);
            continue;
        }
        // A result of 0 with bytes still to go counts as a fault, since repeating it could loop
        // forever. The caller still learns how much was written before the failure.
        if (n <= 0) {
            if (written)
                *written = done;
            return n < 0 ? Plat_FailErrno(errno) : Plat_FailCode(PLAT_ERROR_WRITE_FAULT);
        }
        done += static_cast<uint32_t>(n);
    }
    if (written)
        *written = done;
    return PLAT_ERROR_SUCCESS;
}

extern "C" uint32_t Plat_FileSeek(PlatFile* file, uint64_t offset)
{
    // A larger offset would turn negative as a signed 64-bit value.
    if (!file || offset > static_cast<uint64_t>(INT64_MAX))
        return Plat_FailCode(PLAT_ERROR_INVALID_PARAMETER);
    if (lseek(file->fd, static_cast<off_t>(offset), SEEK_SET) < 0)
        return Plat_FailErrno(errno);
    return PLAT_ERROR_SUCCESS;
}

// Makes the current position the file's length, so seek first. For a 300-byte file, seeking to
// 1000 and calling this extends it with zeros; seeking to 100 cuts it.
extern "C" uint32_t Plat_FileSetEnd(PlatFile* file)
{
    if (!file)
        return Plat_FailCode(PLAT_ERROR_INVALID_PARAMETER);
    off_t pos = lseek(file->fd, 0, SEEK_CUR);
    if (pos < 0 || ftruncate(file->fd, pos) != 0)
        return Plat_FailErrno(errno);
    return PLAT_ERROR_SUCCESS;
}

extern "C" uint32_t Plat_FileFlush(PlatFile* file)
{
    if (!file)
        return Plat_FailCode(PLAT_ERROR_INVALID_PARAMETER);
    if (fsync(file->fd) != 0)
        return Plat_FailErrno(errno);
    return PLAT_ERROR_SUCCESS;
}

extern "C" uint32_t Plat_FileClose(PlatFile* file)
{
    if (!file)
        return Plat_FailCode(PLAT_ERROR_INVALID_HANDLE);
    int rc = close(file->fd);
    // Saved because delete may change errno. The handle is gone even when close fails, so it must
    // not be used again.
    int e = errno;
    delete file;
    return rc == 0 ? PLAT_ERROR_SUCCESS : Plat_FailErrno(e);
}

// A rename changes folder entries, which syncing the file itself need not store; the folder needs
// its own fsync.
bool Plat_SyncFolderOf(const std::string& hostPath)
{
    size_t cut = hostPath.find_last_of('/');
    // "/a/b" gives "/a", "/b" gives "/", and a bare "b" gives the current folder.
    std::string folder = cut == std::string::npos ? "." : cut == 0 ? "/" : hostPath.substr(0, cut);
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

extern "C" uint32_t Plat_MoveFile(const char* from, const char* to, uint32_t flags)
{
    if (!from || !to)
        return Plat_FailCode(PLAT_ERROR_INVALID_PARAMETER);
    uint32_t error = 0;
    std::string src = Plat_HostPathString(from, &error);
    if (error)
        return Plat_FailCode(error);
    std::string dst = Plat_HostPathString(to, &error);
    if (error)
        return Plat_FailCode(error);
    // RENAME_NOREPLACE makes the existence check and the move one atomic step, so a target created
    // meanwhile is not overwritten. A move between file systems fails with
    // PLAT_ERROR_NOT_SAME_DEVICE; nothing is copied.
    unsigned how = (flags & PLAT_MOVEFILE_REPLACE_EXISTING) ? 0 : RENAME_NOREPLACE;
    if (renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), how) != 0)
        return Plat_FailErrno(errno);
    if (flags & PLAT_MOVEFILE_WRITE_THROUGH) {
        // One folder gained a name and the other lost one, so both are synced, the new place
        // first.
        Plat_SyncFolderOf(dst);
        Plat_SyncFolderOf(src);
    }
    return PLAT_ERROR_SUCCESS;
}

extern "C" uint32_t Plat_DiskFreeSpace(const char* path, uint64_t* availableToCaller, uint64_t* totalBytes,
                                       uint64_t* freeBytes)
{
    if (!path)
        return Plat_FailCode(PLAT_ERROR_INVALID_PARAMETER);
    uint32_t error = 0;
    std::string host = Plat_HostPathString(path, &error);
    if (error)
        return Plat_FailCode(error);
    struct statvfs vfs;
    if (statvfs(host.c_str(), &vfs) != 0)
        return Plat_FailErrno(errno);
    // f_bavail leaves out blocks reserved for privileged processes, while f_bfree below includes
    // them. Counts are in units of f_frsize: 1000 blocks of 4096 bytes give 4096000. Widening
    // first keeps the product in 64 bits.
    if (availableToCaller)
        *availableToCaller = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    if (totalBytes)
        *totalBytes = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
    if (freeBytes)
        *freeBytes = static_cast<uint64_t>(vfs.f_bfree) * vfs.f_frsize;
    return PLAT_ERROR_SUCCESS;
}

extern "C" uint32_t Plat_VolumeDeviceNumber(const char* devicePath, uint32_t* type, uint32_t* number,
                                            uint32_t* partition)
{
    if (!devicePath || !type || !number || !partition)
        return Plat_FailCode(PLAT_ERROR_INVALID_PARAMETER);
    // "\\.\X:" names the volume of drive X.
    if (std::strncmp(devicePath, "\\\\.\\", 4) != 0 || std::strlen(devicePath) != 6 || devicePath[5] != ':')
        return Plat_FailCode(PLAT_ERROR_FILE_NOT_FOUND);
    // Takes the two characters after the prefix, so "\\.\C:" becomes "C:\", which the drive map
    // turns into a host folder.
    std::string drive = std::string(devicePath + 4, 2) + "\\";
    uint32_t error = 0;
    std::string host = Plat_HostPathString(drive, &error);
    if (error)
        return Plat_FailCode(PLAT_ERROR_FILE_NOT_FOUND);
    // The number comes from the file system holding the mapped folder, so two drives mapped into
    // one file system report the same number.
    struct stat st;
    if (stat(host.c_str(), &st) != 0)
        return Plat_FailErrno(errno);
    *type = 7;  // disk
    *number = static_cast<uint32_t>(st.st_dev);
    *partition = 0;
    return PLAT_ERROR_SUCCESS;
}
