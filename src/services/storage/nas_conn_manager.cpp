// The manager's life, its two path lists and the timers that drive the offline retry and the
// access test.
#include <halvexa/nas_conn_manager.h>

#include <halvexa/str.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "services/storage/nas_internal.h"

namespace QNTR {
namespace KP9020 {

CNASConnManager::CCriticalSectionLocker::CCriticalSectionLocker(OSCritSec* cs) : m_cs(cs)
{
    if (m_cs)
        OSCritSec_Enter(m_cs);
}

CNASConnManager::CCriticalSectionLocker::~CCriticalSectionLocker()
{
    if (m_cs)
        OSCritSec_Leave(m_cs);
}

CNASConnManager::CNASConnManager(MainDB* database, void* secureContext, NASConnSecureOperation secureOperation,
                                 NASConnReconnectFn reconnect, void* reconnectContext)
    : m_database(database),
      m_secureContext(secureContext),
      m_secureOperation(secureOperation),
      m_offlineList(nullptr),
      m_offlineLock(nullptr),
      m_offlineAgent(nullptr),
      m_offlineToken(),
      m_reconnect(reconnect),
      m_reconnectContext(reconnectContext),
      m_onlineList(nullptr),
      m_onlineLock(nullptr),
      m_onlineAgent(nullptr),
      m_onlineToken()
{
    SCHEAGENT_Initialize(&m_offlineAgent, nas::kAgentMode);
    std::memset(&m_offlineToken, 0, sizeof m_offlineToken);
    SCHEAGENT_Initialize(&m_onlineAgent, nas::kAgentMode);
    std::memset(&m_onlineToken, 0, sizeof m_onlineToken);
    InitNASList(&m_offlineList);
    InitNASList(&m_onlineList);
    OSCritSec_Initial(&m_offlineLock);
    OSCritSec_Initial(&m_onlineLock);
    TestOnlineNAS();
}

// Stops one agent: no callback of its token runs once the removal returns. The token's context
// word is read under the lock that its re-arming callback holds.
static void stopAgent(HSCHEAGENT* agent, TNotifyContext* token, OSCritSec* lock)
{
    if (!*agent)
        return;
    void* context;
    {
        if (lock)
            OSCritSec_Enter(lock);
        context = token->pvContext;
        if (lock)
            OSCritSec_Leave(lock);
    }
    SCHEAGENT_RemoveTimerToken(*agent, nas::kRemoveByContext, context);
    SCHEAGENT_Release(agent);
}

static void freeList(ContainerList** list)
{
    if (!*list)
        return;
    void* item = nullptr;
    while (ContainerList_GetAt(*list, 1, &item) == 0 && item) {
        ContainerList_Remove(*list);
        std::free(item);
        item = nullptr;
    }
    ContainerList_Destroy(list);
}

CNASConnManager::~CNASConnManager()
{
    stopAgent(&m_offlineAgent, &m_offlineToken, m_offlineLock);
    stopAgent(&m_onlineAgent, &m_onlineToken, m_onlineLock);
    {
        CCriticalSectionLocker locker(m_offlineLock);
        freeList(&m_offlineList);
    }
    {
        CCriticalSectionLocker locker(m_onlineLock);
        freeList(&m_onlineList);
    }
    if (m_offlineLock)
        OSCritSec_Release(&m_offlineLock);
    if (m_onlineLock)
        OSCritSec_Release(&m_onlineLock);
    m_database = nullptr;
    m_secureContext = nullptr;
}

int32_t CNASConnManager::OfflineNASListCompare(const void* a, const void* b)
{
    if (!a || !b)
        return -1;
    int c = std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int32_t CNASConnManager::InitNASList(ContainerList** list)
{
    ContainerListCreateArgs args{};
    args.size = sizeof args;
    args.kind = CONTAINERLIST_KIND_LIST;
    args.compare = &CNASConnManager::OfflineNASListCompare;
    return ContainerList_Create(list, &args);
}

// The two lists behave alike: a path is held once, in an item of its own. An item keeps at most
// 384 characters, so a longer path is looked up by the text its item would hold: adding it again
// finds the item instead of adding a second one, and removing it finds what was added.
static int32_t listAdd(ContainerList* list, const char* path)
{
    char* item = static_cast<char*>(std::malloc(nas::kPathItemSize));
    if (!item)
        return HX_E_NOMEM;
    Str_Copy(item, path, nas::kPathItemSize);
    void* found = nullptr;
    if (ContainerList_Find(list, item, &found) == 0 && found) {
        std::free(item);
        return 0;
    }
    int32_t rc = ContainerList_Add(list, item);
    if (rc != 0)
        std::free(item);
    return rc;
}

static int32_t listRemove(ContainerList* list, const char* path)
{
    char key[nas::kPathItemSize];
    Str_Copy(key, path, sizeof key);
    void* found = nullptr;
    if (ContainerList_Find(list, key, &found) != 0 || !found)
        return -1;
    int32_t rc = ContainerList_Remove(list);
    std::free(found);
    return rc;
}

int32_t CNASConnManager::AddOfflineNAS(const char* path)
{
    CCriticalSectionLocker locker(m_offlineLock);
    return listAdd(m_offlineList, path);
}

int32_t CNASConnManager::RemoveOfflineNAS(const char* path)
{
    CCriticalSectionLocker locker(m_offlineLock);
    return listRemove(m_offlineList, path);
}

int32_t CNASConnManager::AddOnlineNAS(const std::string& path)
{
    CCriticalSectionLocker locker(m_onlineLock);
    return listAdd(m_onlineList, path.c_str());
}

int32_t CNASConnManager::RemoveOnlineNAS(const std::string& path)
{
    CCriticalSectionLocker locker(m_onlineLock);
    return listRemove(m_onlineList, path.c_str());
}

// Arms a token under the lock its callback re-arms it under, so that the token's words are
// never written by two threads at once.
static int32_t arm(HSCHEAGENT agent, TNotifyContext* token, OSCritSec* lock, SCHEAGENT_TimerProc proc, void* self,
                   uint32_t delayMs)
{
    if (!agent)
        return -1;
    if (lock)
        OSCritSec_Enter(lock);
    token->pvContext = self;
    STATOKEN_TouchToken(token);
    int32_t rc = SCHEAGENT_AddTimerToken(agent, token, proc, self, delayMs);
    if (lock)
        OSCritSec_Leave(lock);
    return rc;
}

int32_t CNASConnManager::ConnectOfflineNAS()
{
    return arm(m_offlineAgent, &m_offlineToken, m_offlineLock,
               static_cast<int (*)(TNotifyContext*)>(&CNASConnManager::ConnectOfflineNAS), this, 0);
}

int32_t CNASConnManager::DisconnectOfflineNAS()
{
    if (!m_offlineAgent)
        return -1;
    void* context;
    {
        CCriticalSectionLocker locker(m_offlineLock);
        context = m_offlineToken.pvContext;
    }
    return SCHEAGENT_RemoveTimerToken(m_offlineAgent, nas::kRemoveByContext, context);
}

int32_t CNASConnManager::TestOnlineNAS()
{
    return arm(m_onlineAgent, &m_onlineToken, m_onlineLock,
               static_cast<int (*)(TNotifyContext*)>(&CNASConnManager::TestOnlineNAS), this, 0);
}

int CNASConnManager::ConnectOfflineNAS(TNotifyContext* token)
{
    if (token && token->pvContext)
        static_cast<CNASConnManager*>(token->pvContext)->InnerConnectOfflineNAS();
    return 0;
}

int CNASConnManager::TestOnlineNAS(TNotifyContext* token)
{
    if (token && token->pvContext)
        static_cast<CNASConnManager*>(token->pvContext)->InnerTestOnlineNAS();
    return 0;
}

int32_t CNASConnManager::InnerConnectOfflineNAS()
{
    CCriticalSectionLocker locker(m_offlineLock);
    // The pass works on a copy of the texts: the reconnect callback may change the list.
    std::vector<std::string> paths;
    void* item = nullptr;
    for (int32_t rc = ContainerList_GetAt(m_offlineList, 1, &item); rc == 0 && item;
         rc = ContainerList_Next(m_offlineList, &item))
        paths.emplace_back(static_cast<const char*>(item));

    int32_t result = -1;
    std::vector<const std::string*> done;
    for (const std::string& path : paths) {
        // A path that is still counted gives its count back before it connects again; one that
        // never connected has nothing to give back, and releasing it would take the count, and
        // maybe the connection, from the server's other paths.
        bool counted;
        {
            CCriticalSectionLocker online(m_onlineLock);
            void* found = nullptr;
            counted = ContainerList_Find(m_onlineList, path.c_str(), &found) == 0 && found;
        }
        if (counted) {
            int32_t rc = RemoveNASConnection(path);
            if (rc != 0)
                NAS_LOG(HX_LOG_FAILURE, "RemoveNASConnection path:%s failed:%X", path.c_str(), rc);
        }
        result = AddNASConnection(path);
        if (result != 0) {
            NAS_LOG(HX_LOG_FAILURE, "AddNASConnection path:%s failed:%X", path.c_str(), result);
            continue;
        }
        if (m_reconnect)
            m_reconnect(m_reconnectContext, path.c_str());
        done.push_back(&path);
    }
    for (const std::string* path : done)
        listRemove(m_offlineList, path->c_str());

    m_offlineToken.pvContext = this;
    STATOKEN_TouchToken(&m_offlineToken);
    SCHEAGENT_AddTimerToken(m_offlineAgent, &m_offlineToken,
                            static_cast<int (*)(TNotifyContext*)>(&CNASConnManager::ConnectOfflineNAS), this,
                            nas::kOfflineRetryMs);
    return result;
}

}  // namespace KP9020
}  // namespace QNTR
