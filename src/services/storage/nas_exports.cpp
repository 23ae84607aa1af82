// The host's plain functions over the network-share manager: argument checks, one member call,
// and a log line for each failure.
#include <halvexa/nas.h>
#include <halvexa/nas_conn_manager.h>

#include <new>
#include <string>

#include "services/storage/nas_log.h"

// Gives C callers an opaque handle to a CNASConnManager and turns each call into a member call on
// it. A handle starts with NASConnManager_Initial and ends with NASConnManager_Release; the calls
// between them need it live. Connecting and disconnecting a path run in the caller's thread, while
// the offline calls edit a list or arm and remove the timer whose pass retries that list.
#define NASX_LOG(...) LogChannel_Log(&g_logNASConnManager, HX_LOG_FAILURE, "NASConnManager", __LINE__, __VA_ARGS__)

using QNTR::KP9020::CNASConnManager;

static CNASConnManager* managerOf(NASConnManager* handle)
{
    return reinterpret_cast<CNASConnManager*>(handle);
}

extern "C" HxResult NASConnManager_Initial(NASConnManager** manager, const NASConnManagerParam* param)
{
    if (!manager || !param)
        return HX_E_INVALIDARG;
    // The caller's handle variable must be null on entry, so a live manager is not overwritten.
    if (*manager)
        return HX_E_HANDLE;
    if (param->size != sizeof(NASConnManagerParam) || !param->database || !param->secureContext ||
        !param->secureOperation || !param->reconnect || !param->reconnectContext)
        return HX_E_INVALIDARG;
    // The constructor already arms the access test with no delay, so its first pass may run before
    // this function returns.
    CNASConnManager* m = new (std::nothrow)
        CNASConnManager(static_cast<MainDB*>(param->database), param->secureContext, param->secureOperation,
                        param->reconnect, param->reconnectContext);
    if (!m) {
        NASX_LOG("NASConnManager_Initial() fail, scRet:%x", HX_E_NOMEM);
        return HX_E_NOMEM;
    }
    *manager = reinterpret_cast<NASConnManager*>(m);
    return 0;
}

extern "C" HxResult NASConnManager_Release(NASConnManager** manager)
{
    if (!manager)
        return HX_E_INVALIDARG;
    if (!*manager)
        return HX_E_HANDLE;
    // The destructor stops both timer agents before it frees the path lists their passes walk.
    delete managerOf(*manager);
    return 0;
}

extern "C" HxResult NASConnManager_ConnectNAS(NASConnManager* manager, const char* path)
{
    if (!manager || !path)
        return HX_E_INVALIDARG;
    HxResult rc = managerOf(manager)->AddNASConnection(std::string(path));
    if (rc == 0)
        return 0;
    NASX_LOG("CNASConnManager::AddNASConnection failed:%x", rc);
    // A positive result gets only the first log line but still reaches the caller as nonzero.
    if (rc < 0)
        NASX_LOG("NASConnManager_ConnectNAS() failed:%x", rc);
    return rc;
}

extern "C" HxResult NASConnManager_DisconnectNAS(NASConnManager* manager, const char* path)
{
    if (!manager || !path)
        return HX_E_INVALIDARG;
    HxResult rc = managerOf(manager)->RemoveNASConnection(std::string(path));
    // Unlike connecting, a positive result ends as 0 here: 1 would be returned as 0, -1 as -1.
    if (rc < 0) {
        NASX_LOG("NASConnManager_DisconnectNAS() failed: %x", rc);
        return rc;
    }
    return 0;
}

extern "C" HxResult NASConnManager_AddOfflineNAS(NASConnManager* manager, const char* path)
{
    if (!manager || !path)
        return HX_E_INVALIDARG;
    // Adding a listed path again gives 0. The call waits while a retry pass runs, as the pass
    // holds the same lock throughout.
    HxResult rc = managerOf(manager)->AddOfflineNAS(std::string(path).c_str());
    if (rc < 0)
        NASX_LOG("CNASConnManager::AddOfflineNAS() failed:%x", rc);
    return rc;
}

extern "C" HxResult NASConnManager_RemoveOfflineNAS(NASConnManager* manager, const char* path)
{
    if (!manager || !path)
        return HX_E_INVALIDARG;
    // A path that is not listed gives -1, so it is logged as a failure.
    HxResult rc = managerOf(manager)->RemoveOfflineNAS(std::string(path).c_str());
    if (rc < 0)
        NASX_LOG("CNASConnManager::RemoveOfflineNAS() failed:%x", rc);
    return rc;
}

extern "C" HxResult NASConnManager_ConnectOfflineNAS(NASConnManager* manager)
{
    if (!manager)
        return HX_E_INVALIDARG;
    // Success means the timer was armed, not that any path connected; the pass then re-arms itself
    // every 30 seconds.
    HxResult rc = managerOf(manager)->ConnectOfflineNAS();
    if (rc < 0)
        NASX_LOG("CNASConnManager::ConnectOfflineNAS() failed:%x", rc);
    return rc;
}

extern "C" HxResult NASConnManager_DisconnectOfflineNAS(NASConnManager* manager)
{
    if (!manager)
        return HX_E_INVALIDARG;
    // Only the timer is removed: the listed paths stay for a later
    // NASConnManager_ConnectOfflineNAS.
    HxResult rc = managerOf(manager)->DisconnectOfflineNAS();
    if (rc < 0)
        NASX_LOG("CNASConnManager::DisconnectOfflineNAS() failed:%x", rc);
    return rc;
}
