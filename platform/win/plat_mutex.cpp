// Named mutexes: one flock per name and process, and a thread owner within the process.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include "plat_errno.h"
#include "plat_mutex.h"

namespace {

struct Shared {
    std::string name;
    std::string path;
    pid_t pid = 0;  // the process whose descriptor fd is
    int fd = -1;
    int handles = 0;
    std::mutex lock;
    std::condition_variable released;
    std::thread::id owner;  // default: nobody
    unsigned depth = 0;
};

std::mutex g_namesLock;
std::map<std::string, Shared*> g_names;

bool validName(const char* name)
{
    size_t n = std::strlen(name);
    if (n == 0 || n > 200 || name[0] == '.')
        return false;
    for (size_t i = 0; i < n; ++i) {
        char c = name[i];
        bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
                  c == '-' || c == '.';
        if (!ok)
            return false;
    }
    return true;
}

// The folder of the lock files, created when missing; empty when it is not the user's own.
std::string lockFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/halvexa-mutex-" + std::to_string(getuid());
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return "";
    struct stat st;
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 022))
        return "";
    return dir;
}

// Takes the file lock, waiting at most until the deadline (none: without limit).
bool lockFile(int fd, uint32_t timeoutMs)
{
    if (timeoutMs == PLAT_INFINITE) {
        while (flock(fd, LOCK_EX) != 0)
            if (errno != EINTR)
                return false;
        return true;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(pause);
        if (pause < std::chrono::milliseconds(16))
            pause *= 2;
    }
}

// A child made by fork shares its parent's open lock file, and with it the parent's lock: it
// opens the file again and starts unowned. Called with the shared record's lock held.
void adoptAfterFork(Shared& s)
{
    if (s.pid == getpid())
        return;
    int fd = open(s.path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        close(s.fd);
        s.fd = fd;
    }
    s.pid = getpid();
    s.owner = std::thread::id();
    s.depth = 0;
}

}  // namespace

struct PlatMutex {
    Shared* shared;
};

extern "C" uint32_t Plat_MutexOpen(const char* name, PlatMutex** mutex)
{
    if (!mutex)
        return Plat_FailCode(PLAT_ERROR_INVALID_PARAMETER);
    *mutex = nullptr;
    if (!name || !validName(name))
        return Plat_FailCode(PLAT_ERROR_INVALID_PARAMETER);
    auto* handle = new (std::nothrow) PlatMutex{nullptr};
    if (!handle)
        return Plat_FailCode(PLAT_ERROR_NOT_ENOUGH_MEMORY);
    std::lock_guard<std::mutex> guard(g_namesLock);
    auto it = g_names.find(name);
    if (it == g_names.end()) {
        std::string dir = lockFolder();
        std::string path = dir + "/" + name + ".lock";
        int fd = dir.empty() ? -1 : open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        auto* shared = fd < 0 ? nullptr : new (std::nothrow) Shared;
        if (!shared) {
            if (fd >= 0)
                close(fd);
            delete handle;
            return Plat_FailCode(PLAT_ERROR_ACCESS_DENIED);
        }
        shared->name = name;
        shared->path = path;
        shared->pid = getpid();
        shared->fd = fd;
        it = g_names.emplace(name, shared).first;
    }
    {
        std::lock_guard<std::mutex> lk(it->second->lock);
        adoptAfterFork(*it->second);
    }
    it->second->handles++;
    handle->shared = it->second;
    *mutex = handle;
    return PLAT_ERROR_SUCCESS;
}

extern "C" uint32_t Plat_MutexWait(PlatMutex* mutex, uint32_t timeoutMs)
{
    if (!mutex) {
        Plat_SetLastError(PLAT_ERROR_INVALID_HANDLE);
        return PLAT_WAIT_FAILED;
    }
    Shared& s = *mutex->shared;
    auto me = std::this_thread::get_id();
    std::unique_lock<std::mutex> lk(s.lock);
    adoptAfterFork(s);
    if (s.owner == me) {
        s.depth++;
        return PLAT_WAIT_OBJECT_0;
    }
    auto nobody = [&s] { return s.owner == std::thread::id(); };
    auto start = std::chrono::steady_clock::now();
    uint32_t left = timeoutMs;
    if (timeoutMs == PLAT_INFINITE) {
        s.released.wait(lk, nobody);
    } else if (!s.released.wait_for(lk, std::chrono::milliseconds(timeoutMs), nobody)) {
        return PLAT_WAIT_TIMEOUT;
    } else {
        auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        left = spent.count() >= timeoutMs ? 0 : timeoutMs - static_cast<uint32_t>(spent.count());
    }
    // Claimed within the process; the file lock orders this process against the others.
    s.owner = me;
    lk.unlock();
    bool locked = lockFile(s.fd, left);
    lk.lock();
    if (!locked) {
        s.owner = std::thread::id();
        s.released.notify_one();
        return PLAT_WAIT_TIMEOUT;
    }
    s.depth = 1;
    return PLAT_WAIT_OBJECT_0;
}

extern "C" uint32_t Plat_MutexRelease(PlatMutex* mutex)
{
    if (!mutex)
        return Plat_FailCode(PLAT_ERROR_INVALID_HANDLE);
    Shared& s = *mutex->shared;
    std::lock_guard<std::mutex> lk(s.lock);
    adoptAfterFork(s);
    if (s.owner != std::this_thread::get_id() || s.depth == 0)
        return Plat_FailCode(PLAT_ERROR_NOT_OWNER);
    if (--s.depth == 0) {
        flock(s.fd, LOCK_UN);
        s.owner = std::thread::id();
        s.released.notify_one();
    }
    return PLAT_ERROR_SUCCESS;
}

extern "C" uint32_t Plat_MutexClose(PlatMutex* mutex)
{
    if (!mutex)
        return Plat_FailCode(PLAT_ERROR_INVALID_HANDLE);
    std::lock_guard<std::mutex> guard(g_namesLock);
    Shared* s = mutex->shared;
    delete mutex;
    if (--s->handles > 0)
        return PLAT_ERROR_SUCCESS;
    g_names.erase(s->name);
    close(s->fd);  // drops the file lock, should the owner not have released it
    delete s;
    return PLAT_ERROR_SUCCESS;
}
