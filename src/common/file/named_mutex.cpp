// The named mutex that processes sharing one store file wait on.
#include <halvexa/fileutil.h>

#include <new>
#include <string>

#include "plat_mutex.h"

struct NamedMutex {
    PlatMutex* mutex;
};

extern "C" {

HxResult NamedMutex_Create(NamedMutexHandle* handle, uint32_t number)
{
    if (!handle)
        return HX_E_INVALIDARG;
    *handle = nullptr;
    PlatMutex* mutex = nullptr;
    if (Plat_MutexOpen(std::to_string(number).c_str(), &mutex) != PLAT_ERROR_SUCCESS)
        return HX_OK;
    auto* named = new (std::nothrow) NamedMutex{mutex};
    if (!named) {
        Plat_MutexClose(mutex);
        return HX_OK;
    }
    *handle = named;
    return HX_OK;
}

void NamedMutex_Wait(NamedMutexHandle handle, uint32_t timeoutMs)
{
    if (handle)
        Plat_MutexWait(handle->mutex, timeoutMs);
}

HxResult NamedMutex_Release(NamedMutexHandle handle)
{
    if (!handle || Plat_MutexRelease(handle->mutex) != PLAT_ERROR_SUCCESS)
        return HX_E_FAIL;
    return HX_OK;
}

HxResult NamedMutex_Close(NamedMutexHandle* handle)
{
    if (!handle || !*handle)
        return HX_E_FAIL;
    uint32_t rc = Plat_MutexClose((*handle)->mutex);
    delete *handle;
    return rc == PLAT_ERROR_SUCCESS ? HX_OK : HX_E_FAIL;
}

}  // extern "C"
