// Critical sections: a recursive mutex, since the owning thread may enter again as it may on
// the platform this layer was first written for.
#include <halvexa/os.h>
#include <halvexa/result.h>

#include <pthread.h>

#include <cstdlib>

struct OSCritSec {
    pthread_mutex_t mutex;
};

extern "C" {

int OSCritSec_Initial(OSCritSec** cs)
{
    if (!cs)
        return OS_E_INVALIDARG;
    auto* obj = static_cast<OSCritSec*>(ZeroAlloc(sizeof(OSCritSec)));
    if (!obj)
        return OS_E_NOMEM;
    pthread_mutexattr_t attr;
    int rc = pthread_mutexattr_init(&attr);
    if (rc == 0) {
        rc = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
        if (rc == 0)
            rc = pthread_mutex_init(&obj->mutex, &attr);
        pthread_mutexattr_destroy(&attr);
    }
    if (rc != 0) {
        std::free(obj);
        return OS_FAIL;
    }
    *cs = obj;
    return OS_OK;
}

int OSCritSec_Enter(OSCritSec* cs)
{
    if (cs)
        pthread_mutex_lock(&cs->mutex);
    return OS_OK;
}

int OSCritSec_Leave(OSCritSec* cs)
{
    if (cs)
        pthread_mutex_unlock(&cs->mutex);
    return OS_OK;
}

int OSCritSec_TryEnter(OSCritSec* cs)
{
    if (!cs)
        return OS_FAIL;
    return pthread_mutex_trylock(&cs->mutex) == 0 ? OS_OK : OS_FAIL;
}

int OSCritSec_Release(OSCritSec** cs)
{
    if (!cs || !*cs)
        return OS_E_INVALIDARG;
    pthread_mutex_destroy(&(*cs)->mutex);
    std::free(*cs);
    *cs = nullptr;
    return OS_OK;
}

}  // extern "C"
