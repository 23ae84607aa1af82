// Child processes on posix_spawn and waitpid.
#include "plat_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "plat_errno.h"

extern char** environ;

struct PlatProcess {
    pid_t pid;
    bool reaped;
};

namespace {

// Reaps the child when it has ended; true when it has.
bool Reap(PlatProcess* p)
{
    if (p->reaped)
        return true;
    int status = 0;
    pid_t r = waitpid(p->pid, &status, WNOHANG);
    if (r == p->pid || (r < 0 && errno == ECHILD))
        p->reaped = true;
    return p->reaped;
}

}  // namespace

uint32_t Plat_Spawn(const char* program, PlatProcess** out)
{
    if (!program || !out)
        return Plat_FailCode(PLAT_ERROR_INVALID_PARAMETER);
    auto* p = static_cast<PlatProcess*>(std::calloc(1, sizeof(PlatProcess)));
    if (!p)
        return Plat_FailCode(PLAT_ERROR_NOT_ENOUGH_MEMORY);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    char* argv[] = {const_cast<char*>(program), nullptr};
    int rc = posix_spawn(&p->pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        std::free(p);
        return Plat_FailErrno(rc);
    }
    *out = p;
    return PLAT_ERROR_SUCCESS;
}

int Plat_ProcessId(const PlatProcess* process)
{
    return process ? static_cast<int>(process->pid) : -1;
}

uint32_t Plat_ProcessTerminate(PlatProcess* process, uint32_t)
{
    if (!process)
        return Plat_FailCode(PLAT_ERROR_INVALID_PARAMETER);
    // Until it is reaped the child's id stays its own, even after it has ended.
    if (Reap(process) || kill(process->pid, SIGKILL) == 0 || errno == ESRCH)
        return PLAT_ERROR_SUCCESS;
    return Plat_FailErrno(errno);
}

uint32_t Plat_ProcessWait(PlatProcess* process, uint32_t timeoutMs)
{
    if (!process)
        return Plat_FailCode(PLAT_ERROR_INVALID_PARAMETER);
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        if (Reap(process))
            return PLAT_ERROR_SUCCESS;
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        int64_t elapsed = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (elapsed >= timeoutMs)
            return PLAT_WAIT_TIMEOUT;
        struct timespec pause = {0, 5 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}

void Plat_ProcessClose(PlatProcess* process)
{
    if (!process)
        return;
    Reap(process);
    std::free(process);
}
