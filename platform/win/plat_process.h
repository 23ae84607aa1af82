/* Child processes: the program is started with posix_spawn, in the caller's environment and
   folder, without the caller's descriptors beyond standard input, output and error. A process
   object is kept until Plat_ProcessClose; the child is reaped only through it, so its process id
   cannot be taken by another process while the object exists. */
#ifndef HALVEXA_PLAT_PROCESS_H
#define HALVEXA_PLAT_PROCESS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PLAT_WAIT_TIMEOUT 258u

typedef struct PlatProcess PlatProcess;

/* Starts program without arguments into *out. 0, or the status of the failure (also the last
   error): PLAT_ERROR_FILE_NOT_FOUND for a missing program, PLAT_ERROR_ACCESS_DENIED for one that
   is no executable file; *out is then left as it was. */
uint32_t Plat_Spawn(const char* program, PlatProcess** out);

/* The child's process id. */
int Plat_ProcessId(const PlatProcess* process);

/* Kills the child (SIGKILL); exitCode is what Windows would record and has no meaning here.
   0 also when the child has already ended. */
uint32_t Plat_ProcessTerminate(PlatProcess* process, uint32_t exitCode);

/* Waits up to timeoutMs for the child to end: 0 when it has ended, PLAT_WAIT_TIMEOUT when not. */
uint32_t Plat_ProcessWait(PlatProcess* process, uint32_t timeoutMs);

/* Frees the object. A child that has ended is reaped; one still running is left running. */
void Plat_ProcessClose(PlatProcess* process);

#ifdef __cplusplus
}
#endif

#endif
