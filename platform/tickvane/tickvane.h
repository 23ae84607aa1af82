/* Scheduler agent: one-shot timer tokens whose callbacks run on the agent's own thread.

   A caller keeps a token (TNotifyContext) for each timer it arms. It touches the token before
   each arming, then arms it with a callback, a context and a delay; the agent calls the callback
   once, after the delay, with a copy of the token whose context word is that context. Arming a
   token that is still pending moves it to the new delay and callback. Removing the timers of a
   context guarantees that no callback of them runs afterwards; removing them from inside one of
   their own callbacks is allowed. Releasing the agent drops what is pending and stops its thread.

   Every function returns SCHEAGENT_OK (0) or a negative code. */
#ifndef TICKVANE_H
#define TICKVANE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TICKVANE_API __attribute__((visibility("default")))

#define SCHEAGENT_OK             0
#define SCHEAGENT_E_FAIL         (-1) /* the agent is stopping, or its thread cannot be started */
#define SCHEAGENT_E_NOMEM        (-2)
#define SCHEAGENT_E_INVALIDARG   (-3)

/* SCHEAGENT_Initialize: the agent runs every callback in turn on one thread of its own. */
#define SCHEAGENT_SINGLE_THREAD  1
/* SCHEAGENT_RemoveTimerToken: the key is a context value; every timer armed with it goes. */
#define SCHEAGENT_KEY_CONTEXT    1

/* A timer token, owned by the caller. The first and third words are the agent's: zero at
   first, then the token's arming number (STATOKEN_TouchToken) and the agent it was last armed
   on (SCHEAGENT_AddTimerToken). The second word is the caller's context. */
typedef struct TNotifyContext {
    void* pvSerial;
    void* pvContext;
    void* pvAgent;
} TNotifyContext;

typedef struct SchedAgent SchedAgent;
typedef SchedAgent* HSCHEAGENT;

/* Runs on the agent's thread; the token is a copy made when the timer was armed. The result is
   not looked at. */
typedef int (*SCHEAGENT_TimerProc)(TNotifyContext* token);

/* Starts an agent and stores it in *agent; mode is SCHEAGENT_SINGLE_THREAD. On failure *agent
   is null. */
TICKVANE_API int SCHEAGENT_Initialize(HSCHEAGENT* agent, int mode);

/* Gives the token a new arming number and marks it as armed on no agent. */
TICKVANE_API int STATOKEN_TouchToken(TNotifyContext* token);

/* Arms the token: proc(copy of the token) runs once on the agent's thread, delayMs
   milliseconds from now. The token's context word becomes context. */
TICKVANE_API int SCHEAGENT_AddTimerToken(HSCHEAGENT agent, TNotifyContext* token, SCHEAGENT_TimerProc proc,
                                         void* context, uint32_t delayMs);

/* keyKind SCHEAGENT_KEY_CONTEXT: disarms every timer of the agent armed with context key. A
   callback of that context running on the agent's thread is waited for, unless the caller is
   that callback; either way none runs once this returns. */
TICKVANE_API int SCHEAGENT_RemoveTimerToken(HSCHEAGENT agent, int keyKind, void* key);

/* Drops what is pending, waits for a running callback, stops the agent's thread and frees the
   agent; nulls *agent. From inside a callback it does not wait: the thread frees the agent
   when that callback returns. */
TICKVANE_API int SCHEAGENT_Release(HSCHEAGENT* agent);

#ifdef __cplusplus
}
#endif

#endif
