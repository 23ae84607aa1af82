// Reaches the manager's timer passes and its online list, so that tests run a pass at once
// instead of waiting out the 30 and 60 second delays.
#pragma once

#include <halvexa/nas_conn_manager.h>

struct CNASConnManagerProbe {
    using Manager = QNTR::KP9020::CNASConnManager;
    static int32_t RetryPass(Manager& m) { return m.InnerConnectOfflineNAS(); }
    static int32_t AccessPass(Manager& m) { return m.InnerTestOnlineNAS(); }
    // Disarms the access test's timer (waiting for a pass under way), so that only the passes a
    // test runs itself touch the online paths.
    static void StopAccessTimer(Manager& m) { SCHEAGENT_RemoveTimerToken(m.m_onlineAgent, SCHEAGENT_KEY_CONTEXT, &m); }
    static bool Online(Manager& m, const std::string& path)
    {
        Manager::CCriticalSectionLocker locker(m.m_onlineLock);
        void* item = nullptr;
        return ContainerList_Find(m.m_onlineList, path.c_str(), &item) == 0 && item;
    }
    static bool Offline(Manager& m, const std::string& path)
    {
        Manager::CCriticalSectionLocker locker(m.m_offlineLock);
        void* item = nullptr;
        return ContainerList_Find(m.m_offlineList, path.c_str(), &item) == 0 && item;
    }
};
