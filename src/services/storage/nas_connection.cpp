// Connecting and releasing the share server of a recording path, and of every server of the
// station, with its use count in table NASServer.
#include <halvexa/nas_conn_manager.h>

#include <halvexa/securestore.h>
#include <halvexa/str.h>

#include <cstring>

#include "db/tables/table_db.h"
#include "plat_share.h"
#include "services/storage/nas_internal.h"

namespace QNTR {
namespace KP9020 {

namespace {

// A share server's log-on, wiped when it goes out of scope.
struct Logon {
    SecrSavNode node;
    char password[sizeof(node.secret) + 1];

    Logon()
    {
        std::memset(this, 0, sizeof *this);
        node.size = sizeof node;
    }
    ~Logon()
    {
        volatile unsigned char* p = reinterpret_cast<volatile unsigned char*>(this);
        for (size_t i = 0; i < sizeof *this; ++i)
            p[i] = 0;
    }
    Logon(const Logon&) = delete;
    Logon& operator=(const Logon&) = delete;
};

}  // namespace

// Reads the log-on of server id from node "N_<id>". The secret is a terminated text of at most
// 64 bytes; it is copied into a buffer with room for the terminator.
static int32_t readLogon(NASConnSecureOperation op, void* context, int32_t id, Logon& logon)
{
    char name[32];
    Str_Format(name, sizeof name, "N_%d", id);
    int32_t rc = op(eSecrSavOper_GetNode, context, name, &logon.node);
    if (rc < 0)
        return rc;
    std::memcpy(logon.password, logon.node.secret, sizeof logon.node.secret);
    logon.password[sizeof logon.node.secret] = '\0';
    return rc;
}

int32_t CNASConnManager::FindShareServer(const std::string& path, std::string& station, NASServerRecord& record)
{
    size_t end = path.find('\\', NETWORKPATH_PREFIX_LEN);
    station = end == std::string::npos ? path : path.substr(0, end);
    if (station.size() < 2) {
        NAS_LOG(HX_LOG_FAILURE, "strStation length is less than 2. strPath:%s", path.c_str());
        return -1;
    }
    std::memset(&record, 0, sizeof record);
    std::string candidate = path.size() > static_cast<size_t>(NETWORKPATH_PREFIX_LEN)
                                ? path.substr(NETWORKPATH_PREFIX_LEN)
                                : std::string();
    int32_t rc = 0;
    // The longest leading run of components that names a valid Host wins.
    // A run longer than the Host column names no server: it is passed over, not looked up.
    while (candidate.size() > 2) {
        std::memset(&record, 0, sizeof record);
        rc = candidate.size() >= NASSERVER_HOST_LEN
                 ? HX_S_NO_ROW
                 : MainDB_GetNASServerInfoByHost(m_database, candidate.c_str(), &record, 0);
        if (rc < 0)
            NAS_LOG(HX_LOG_FAILURE, "MainDB_GetNASServerInfoByHost() failed:%x, Host:%s", rc, candidate.c_str());
        if (rc == 0 && record.InValid == 0)
            break;
        size_t cut = candidate.rfind('\\');
        if (cut == std::string::npos)
            break;
        candidate.resize(cut);
    }
    return rc;
}

int32_t CNASConnManager::AddNASConnection(const std::string& path)
{
    std::string station;
    NASServerRecord record;
    int32_t rc = FindShareServer(path, station, record);
    if (rc != 0)
        return rc;
    Logon logon;
    rc = readLogon(m_secureOperation, m_secureContext, record.NASServerID, logon);
    if (rc < 0) {
        NAS_LOG(HX_LOG_FAILURE, "SecrSav_DoOper(eSecrSavOper_GetNode) failed:%x, NASID:%d", rc, record.NASServerID);
        return rc;
    }
    if (record.InValid != 0)
        return HX_E_NAS_INVALIDSERVER;
    std::string user = record.Domain[0] ? std::string(record.Domain) + "\\" + logon.node.user : logon.node.user;
    rc = NativeAddConn(station.c_str(), user.c_str(), logon.password);
    if (rc < 0) {
        NAS_LOG(HX_LOG_FAILURE, "NativeAddConn() failed:%x, Host:%s", rc, station.c_str());
        return rc;
    }
    // The share connection stays when counting fails: it is the server's, not the path's.
    MainDB* tx = nullptr;
    rc = tbl::OwnTransaction(m_database, tbl::Db::Main, &tx);
    if (rc != 0) {
        NAS_LOG(HX_LOG_FAILURE, "MainDB_BeginTransaction() failed:%x", rc);
        return rc;
    }
    rc = MainDB_IncreaseNASServerCount(tx, record.NASServerID);
    if (rc != 0)
        NAS_LOG(HX_LOG_FAILURE, "MainDB_IncreaseNASServerCount() failed:%x, NASID:%d", rc, record.NASServerID);
    HxResult ended = HX_OK;
    HxResult counted = tbl::EndOwnTransaction(m_database, tbl::Db::Main, &tx, rc, &ended);
    if (ended != HX_OK) {
        // A failed roll-back is what the caller hears of, rather than the count that failed.
        NAS_LOG(HX_LOG_FAILURE, rc != 0 ? "MainDB_RollBackTransaction fail:%X" : "MainDB_CommitTransaction fail:%X",
                ended);
        return ended;
    }
    if (counted != 0)
        return counted;
    AddOnlineNAS(path);
    return 0;
}

int32_t CNASConnManager::RemoveNASConnection(const std::string& path)
{
    std::string station;
    NASServerRecord record;
    int32_t rc = FindShareServer(path, station, record);
    if (rc != 0)
        return rc;
    if (record.Count == 1) {
        rc = NativeRemoveConn(station.c_str());
        if (rc < 0)
            NAS_LOG(HX_LOG_FAILURE, "NativeRemoveConn() failed:%x, Host:%s", rc, station.c_str());
    }
    rc = MainDB_DecreaseNASServerCount(m_database, record.NASServerID);
    if (rc != 0) {
        NAS_LOG(HX_LOG_FAILURE, "MainDB_DecreaseNASServerCount() failed:%x, NASID:%d", rc, record.NASServerID);
        return rc;
    }
    RemoveOnlineNAS(path);
    return 0;
}

int32_t CNASConnManager::InitNASConnections()
{
    MainDBCursor* cursor = nullptr;
    NASServerRecord record;
    std::memset(&record, 0, sizeof record);
    int32_t rc = MainDB_GetNASServerInfoFirst(m_database, &cursor, &record);
    if (rc < 0)
        NAS_LOG(HX_LOG_FAILURE, "MainDB_GetNASServerInfoFirst() failed:%x", rc);
    while (rc == 0) {
        if (record.InValid == 0 && record.Count >= 1) {
            Logon logon;
            int32_t got = readLogon(m_secureOperation, m_secureContext, record.NASServerID, logon);
            if (got < 0) {
                NAS_LOG(HX_LOG_FAILURE, "SecrSav_DoOper(eSecrSavOper_GetNode) failed:%x, NASID:%d", got,
                        record.NASServerID);
                MainDB_CloseCursor(&cursor);
                return got;
            }
            // Here the domain and its backslash go before the user even when the domain is empty.
            std::string remote = std::string("\\\\") + record.Host;
            std::string user = std::string(record.Domain) + "\\" + logon.node.user;
            int32_t added = NativeAddConn(remote.c_str(), user.c_str(), logon.password);
            if (added < 0)
                NAS_LOG(HX_LOG_FAILURE, "NativeAddConn() failed:%x, Host:%s", added, record.Host);
        }
        rc = MainDB_GetNASServerInfoNext(cursor, &record);
    }
    return MainDB_CloseCursor(&cursor);
}

int32_t CNASConnManager::FreeNASConnections()
{
    MainDBCursor* cursor = nullptr;
    NASServerRecord record;
    std::memset(&record, 0, sizeof record);
    int32_t rc = MainDB_GetNASServerInfoFirst(m_database, &cursor, &record);
    if (rc < 0)
        NAS_LOG(HX_LOG_FAILURE, "MainDB_GetNASServerInfoFirst() failed:%x", rc);
    while (rc == 0) {
        std::string remote = std::string("\\\\") + record.Host;
        int32_t gone = NativeRemoveConn(remote.c_str());
        if (gone < 0)
            NAS_LOG(HX_LOG_FAILURE, "NativeRemoveConn() failed:%x, Host:%s", gone, record.Host);
        rc = MainDB_GetNASServerInfoNext(cursor, &record);
    }
    if (cursor)
        MainDB_CloseCursor(&cursor);
    return 0;
}

int32_t CNASConnManager::NativeAddConn(const char* remote, const char* user, const char* password)
{
    // A connection without local name: the server's session, as the share map reaches it.
    uint32_t rc = Plat_ShareConnect(nullptr, remote, user, password, 0);
    NAS_LOG(HX_LOG_STATE, "WNetAddConnection2(): remote:%s, %x", remote, rc);
    if (rc == PLAT_ERROR_SUCCESS)
        return 0;
    if (rc == PLAT_ERROR_SESSION_CREDENTIAL_CONFLICT)
        return HX_E_NAS_CREDCONFLICT;
    return -1;
}

int32_t CNASConnManager::NativeRemoveConn(const char* remote)
{
    uint32_t rc = Plat_ShareCancel(remote, 0, 1);
    NAS_LOG(HX_LOG_STATE, "WNetCancelConnection(): remote:%s, %x", remote, rc);
    return rc == PLAT_ERROR_SUCCESS ? 0 : -1;
}

}  // namespace KP9020
}  // namespace QNTR
