/* Network-share connections of the recording paths, for the host.

   The host creates one manager with NASConnManager_Initial, connects each recording path with
   NASConnManager_ConnectNAS, hands the paths that failed to NASConnManager_AddOfflineNAS and
   starts their retry with NASConnManager_ConnectOfflineNAS; the reconnect callback names each
   path that came back. Every connected path's folder is checked for access every 60 seconds and
   each offline path is retried every 30 seconds. NASConnManager_Release comes last, after the
   host's own calls have returned. Every other function may be called from any thread.

   Paths are UTF-8 texts as the database holds them ("\\server\share\rec"); they are copied for
   the duration of a call and never kept. Results: 0; HX_E_INVALIDARG for a null argument;
   HX_E_HANDLE for Initial on a variable already holding a manager or Release on one holding
   none; otherwise the manager's code (codes below, -1, database and secure-store codes). Failures
   are logged on the channel "NASConnManager". */
#ifndef HALVEXA_NAS_H
#define HALVEXA_NAS_H

#include <stdint.h>

#include <halvexa/export.h>
#include <halvexa/result.h>

HALVEXA_BEGIN_C

#define HX_E_NAS_INVALIDSERVER HX_CODE(HX_FACILITY_NAS, 0x1001) /* the path's share-server row is invalid */
#define HX_E_NAS_CREDCONFLICT  HX_CODE(HX_FACILITY_NAS, 0x1002) /* the server is connected under another user */

/* The secure-storage dispatcher: operation code, the store's context, then the operation's
   arguments. The manager calls only operation 15 (get node: name, node record out). */
typedef int32_t (*NASConnSecureOperation)(uint32_t operation, ...);
/* Told which offline path got connected; its result is not looked at. */
typedef int32_t (*NASConnReconnectFn)(void* context, const char* path);

typedef struct NASConnManager NASConnManager;

typedef struct NASConnManagerParam {
    uint16_t size;                          /* sizeof(NASConnManagerParam), 48 */
    void* database;                         /* the main database object (MainDB*), not owned */
    void* secureContext;                    /* first argument after the operation code */
    NASConnSecureOperation secureOperation;
    NASConnReconnectFn reconnect;
    void* reconnectContext;                 /* first argument of reconnect */
} NASConnManagerParam;

HALVEXA_STATIC_ASSERT(sizeof(NASConnManagerParam) == 48, "parameter block is 48 bytes");

/* Every pointer of param is required. The manager starts checking its connected paths at once. */
HALVEXA_API HxResult NASConnManager_Initial(NASConnManager** manager, const NASConnManagerParam* param);
/* Stops the manager's timers and frees it; no share is disconnected. *manager is left as it is:
   the caller clears it. */
HALVEXA_API HxResult NASConnManager_Release(NASConnManager** manager);

/* Connects the share server of path and counts the path as one more user of it. HX_S_NO_ROW
   (positive) when no share server matches the path: a local folder. */
HALVEXA_API HxResult NASConnManager_ConnectNAS(NASConnManager* manager, const char* path);
/* Counts the path as one user less; the server is disconnected with its last user. A path
   without share server gives 0. */
HALVEXA_API HxResult NASConnManager_DisconnectNAS(NASConnManager* manager, const char* path);

/* The offline list: paths to retry. Adding a listed path again gives 0; removing one that is
   not listed gives -1. */
HALVEXA_API HxResult NASConnManager_AddOfflineNAS(NASConnManager* manager, const char* path);
HALVEXA_API HxResult NASConnManager_RemoveOfflineNAS(NASConnManager* manager, const char* path);
/* Starts the retry of the offline paths (a first pass at once) or stops it; the list stays. */
HALVEXA_API HxResult NASConnManager_ConnectOfflineNAS(NASConnManager* manager);
HALVEXA_API HxResult NASConnManager_DisconnectOfflineNAS(NASConnManager* manager);

HALVEXA_END_C

#endif
