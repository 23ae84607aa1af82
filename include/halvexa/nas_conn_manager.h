// The network-share connection manager behind the NASConnManager_ functions: connects the share
// server of each recording path with the log-on kept for it in the secure store, counts in table
// NASServer how many paths use each server, keeps the connected ("online") and the failed
// ("offline") paths, retries the offline ones every 30 seconds and checks every 60 seconds that
// each online path can still be written.
//
// Locks: the offline list and the online list each have a recursive critical section; where both
// are held the offline one is taken first. Database and networking calls run outside them.
// HALVEXA_CXX_ONLY
#pragma once

#include <halvexa/container.h>
#include <halvexa/export.h>
#include <halvexa/maindb.h>
#include <halvexa/maindb_nasserver.h>
#include <halvexa/nas.h>
#include <halvexa/os.h>

#include <tickvane.h>

#include <cstdint>
#include <string>

struct CNASConnManagerProbe;

namespace QNTR {
namespace KP9020 {

class HALVEXA_API CNASConnManager {
public:
    // Characters of a path before its share-server name: the two backslashes of a UNC path.
    static const int NETWORKPATH_PREFIX_LEN = 2;

    CNASConnManager(MainDB* database, void* secureContext, NASConnSecureOperation secureOperation,
                    NASConnReconnectFn reconnect, void* reconnectContext);
    ~CNASConnManager();

    // Connects every share server of the station that is in use; counts and lists stay.
    int32_t InitNASConnections();
    // Disconnects every share server of the station; always 0.
    int32_t FreeNASConnections();

    int32_t AddNASConnection(const std::string& path);
    int32_t RemoveNASConnection(const std::string& path);

    int32_t AddOfflineNAS(const char* path);
    int32_t RemoveOfflineNAS(const char* path);
    // Arms the offline retry (first pass at once; then every 30 s) or stops it.
    int32_t ConnectOfflineNAS();
    int32_t DisconnectOfflineNAS();

private:
    friend struct ::CNASConnManagerProbe;

    class CCriticalSectionLocker {
    public:
        explicit CCriticalSectionLocker(OSCritSec* cs);
        virtual ~CCriticalSectionLocker();
        CCriticalSectionLocker(const CCriticalSectionLocker&) = delete;
        CCriticalSectionLocker& operator=(const CCriticalSectionLocker&) = delete;

    private:
        OSCritSec* m_cs;
    };

    int32_t AddOnlineNAS(const std::string& path);
    int32_t RemoveOnlineNAS(const std::string& path);
    int32_t InitNASList(ContainerList** list);
    int32_t TestOnlineNAS();
    int32_t InnerConnectOfflineNAS();
    int32_t InnerTestOnlineNAS();
    int32_t NativeAddConn(const char* remote, const char* user, const char* password);
    int32_t NativeRemoveConn(const char* remote);
    int32_t FindShareServer(const std::string& path, std::string& station, NASServerRecord& record);

    static int ConnectOfflineNAS(TNotifyContext* token);
    static int TestOnlineNAS(TNotifyContext* token);
    static int32_t OfflineNASListCompare(const void* a, const void* b);

    MainDB* m_database;
    void* m_secureContext;
    NASConnSecureOperation m_secureOperation;
    ContainerList* m_offlineList;
    OSCritSec* m_offlineLock;
    HSCHEAGENT m_offlineAgent;
    TNotifyContext m_offlineToken;
    NASConnReconnectFn m_reconnect;
    void* m_reconnectContext;
    ContainerList* m_onlineList;
    OSCritSec* m_onlineLock;
    HSCHEAGENT m_onlineAgent;
    TNotifyContext m_onlineToken;
};

}  // namespace KP9020
}  // namespace QNTR
