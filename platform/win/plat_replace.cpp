// Replacing a file whole: the one way every writer of a document, a settings file or a store
// puts a new version in place.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <string>

#include "plat_errno.h"
#include "plat_file.h"
#include "plat_sync.h"

namespace {

bool writeWhole(int fd, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The file that a replace writes: the one a link names, so that the link stays; its mode, or
// newMode (less the umask) when there is none yet. False for anything but a regular file
// (PLAT_ERROR_INVALID_FUNCTION: a folder, a device or a pipe cannot be replaced whole).
// Without followLink a link counts as no file: the new file takes the link's place, and the path
// is not resolved, so that a link put there meanwhile is replaced too, never written through.
bool replaceTarget(const char* hostPath, uint32_t newMode, bool followLink, std::string& target, mode_t& mode,
                   bool& existing, uint32_t& error)
{
    struct stat st;
    target = hostPath;
    mode = static_cast<mode_t>(newMode & 07777);
    if ((followLink ? stat(hostPath, &st) : lstat(hostPath, &st)) != 0) {
        if (errno == ENOENT)
            return true;
        error = Plat_FailErrno(errno);
        return false;
    }
    if (!followLink && S_ISLNK(st.st_mode))
        return true;
    if (!S_ISREG(st.st_mode)) {
        error = Plat_FailCode(PLAT_ERROR_INVALID_FUNCTION);
        return false;
    }
    mode = st.st_mode & 07777;
    existing = true;
    if (!followLink)
        return true;
    char resolved[PATH_MAX];
    if (!realpath(hostPath, resolved)) {
        error = Plat_FailErrno(errno);
        return false;
    }
    target = resolved;
    return true;
}

// A new scratch file beside the target. Its name carries the process id and a count; a process
// killed half-way leaves its scratch file behind, and a later process may get the same id, so a
// name that is taken already is passed over for one with a random part.
int openScratch(const std::string& target, mode_t mode, std::string& scratch)
{
    static std::atomic<unsigned> serial{0};
    const std::string stem = target + "." + std::to_string(getpid()) + "." + std::to_string(serial++);
    scratch = stem + ".tmp";
    int fd = open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    static thread_local std::minstd_rand random(std::random_device{}());
    for (int tries = 0; fd < 0 && errno == EEXIST && tries < 16; ++tries) {
        scratch = stem + "." + std::to_string(random()) + ".tmp";
        fd = open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    }
    return fd;
}

}  // namespace

static uint32_t replaceFile(const char* path, const void* data, size_t size, uint32_t newMode, bool followLink)
{
    if (!path || !*path || (!data && size))
        return Plat_FailCode(PLAT_ERROR_INVALID_PARAMETER);
    uint32_t error = 0;
    const std::string host = Plat_HostPathString(path, &error);
    if (error)
        return Plat_FailCode(error);
    std::string target;
    mode_t mode = 0;
    bool existing = false;
    if (!replaceTarget(host.c_str(), newMode, followLink, target, mode, existing, error))
        return error;
    std::string scratch;
    int fd = openScratch(target, mode, scratch);
    if (fd < 0)
        return Plat_FailErrno(errno);
    if (existing) {
        // The old file's owner and group where this process may give them (a service's file
        // replaced by root stays the service's), else its group alone; then its rights, whatever
        // the umask, which a change of owner may have cut. The target is resolved already: a
        // link found there now is not followed.
        struct stat st;
        if (lstat(target.c_str(), &st) == 0 && fchown(fd, st.st_uid, st.st_gid) != 0)
            fchown(fd, static_cast<uid_t>(-1), st.st_gid);
        fchmod(fd, mode);
    }
    errno = 0;
    bool whole = writeWhole(fd, static_cast<const char*>(data), size) && fsync(fd) == 0;
    bool full = errno == ENOSPC;
    whole = close(fd) == 0 && whole;  // a full disk may show only here, on some file systems
    full = full || errno == ENOSPC;
    if (!whole || rename(scratch.c_str(), target.c_str()) != 0) {
        unlink(scratch.c_str());
        return Plat_FailCode(full ? PLAT_ERROR_DISK_FULL : PLAT_ERROR_WRITE_FAULT);
    }
    // Without this the rename may not survive a power loss: the folder would still name the old
    // file, or none.
    if (!Plat_SyncFolderOf(target))
        return Plat_FailCode(PLAT_ERROR_WRITE_FAULT);
    return PLAT_ERROR_SUCCESS;
}

extern "C" uint32_t Plat_ReplaceFile(const char* path, const void* data, size_t size, uint32_t newMode)
{
    return replaceFile(path, data, size, newMode, true);
}

extern "C" uint32_t Plat_ReplaceFileNoFollow(const char* path, const void* data, size_t size, uint32_t newMode)
{
    return replaceFile(path, data, size, newMode, false);
}
