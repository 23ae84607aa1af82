// Connecting and releasing share servers of recording paths against a real main database and
// the share map's folders.
#include <halvexa/nas_conn_manager.h>
#include <halvexa/securestore.h>

#include <memory>

#include "nas_probe.h"
#include "nas_station.h"
#include "plat_share.h"

using QNTR::KP9020::CNASConnManager;

namespace nastest {
namespace {

class NasConnectionTest : public NasStationTest {
protected:
    void SetUp() override
    {
        NasStationTest::SetUp();
        manager.reset(new CNASConnManager(db, &store, &FakeSecureStore::Operation, &Reconnects::Callback,
                                          &reconnects));
    }
    void TearDown() override
    {
        manager.reset();
        for (const char* server : {"\\\\nas1", "\\\\nas2", "\\\\ab"})
            while (Plat_ShareCancel(server, 0, 1) == 0) {
            }
        NasStationTest::TearDown();
    }
    // Whether the process holds a connection to server: another user is refused then.
    static bool Connected(const char* server)
    {
        uint32_t rc = Plat_ShareConnect(nullptr, server, "someone-else", "x", 0);
        if (rc == 0)
            Plat_ShareCancel(server, 0, 1);
        return rc == PLAT_ERROR_SESSION_CREDENTIAL_CONFLICT;
    }

    hxtest::LogCapture log;
    std::unique_ptr<CNASConnManager> manager;
};

TEST_F(NasConnectionTest, UseCountFollowsThePathsOfAServer)
{
    AddShare("nas1", "rec");
    int32_t id = AddServer("nas1", "CORP");
    store.nodes["N_" + std::to_string(id)] = {"alice", "pw1"};
    const std::string a = "\\\\nas1\\rec\\cam1", b = "\\\\nas1\\rec\\cam2";

    EXPECT_EQ(manager->AddNASConnection(a), 0);
    EXPECT_EQ(manager->AddNASConnection(b), 0);
    EXPECT_EQ(CountOf(id), 2);
    EXPECT_TRUE(Connected("\\\\nas1"));
    EXPECT_TRUE(CNASConnManagerProbe::Online(*manager, a));
    // The domain's user holds the session: that user is no conflict.
    EXPECT_EQ(Plat_ShareConnect(nullptr, "\\\\nas1", "CORP\\alice", "pw1", 0), 0u);

    EXPECT_EQ(manager->RemoveNASConnection(a), 0);
    EXPECT_EQ(CountOf(id), 1);
    EXPECT_TRUE(Connected("\\\\nas1"));
    EXPECT_FALSE(CNASConnManagerProbe::Online(*manager, a));
    EXPECT_TRUE(CNASConnManagerProbe::Online(*manager, b));

    EXPECT_EQ(manager->RemoveNASConnection(b), 0);
    EXPECT_EQ(CountOf(id), 0);
    EXPECT_FALSE(Connected("\\\\nas1"));
    // A count of 0 stays 0.
    EXPECT_EQ(manager->RemoveNASConnection(b), 0);
    EXPECT_EQ(CountOf(id), 0);
    EXPECT_EQ(log.host.Count("pw1"), 0u);
}

TEST_F(NasConnectionTest, ShareServerOfAPath)
{
    AddShare("nas1", "rec");
    AddShare("nas2", "vid", false);
    int32_t server = AddServer("nas1");
    int32_t share = AddServer("nas1\\rec");
    int32_t gone = AddServer("nas2", "", 0, 1);
    for (int32_t id : {0, server, share, gone})
        store.nodes["N_" + std::to_string(id)] = {"bob", "pw"};

    // A folder name longer than any Host: its runs are passed over without a failure.
    const std::string deep = "\\\\nas1\\rec\\" + std::string(200, 'c');
    struct Case {
        const char* path;
        HxResult result;
        const char* askedNode;  // null: the secure store is not asked
        int32_t countedId;      // row whose count went up, 0 for none
        const char* logged;     // a failure text expected in the log, null for none
    } cases[] = {
        // The longest leading run of components wins.
        {"\\\\nas1\\rec\\cam1", 0, "N_2", 2, nullptr},
        {"\\\\nas1\\other", 0, "N_1", 1, nullptr},
        {deep.c_str(), 0, "N_2", 2, nullptr},
        // A local folder: no row, no failure logged, Windows untouched.
        {"D:\\rec\\cam1", HX_S_NO_ROW, nullptr, 0, nullptr},
        {"\\\\nas9\\rec", HX_S_NO_ROW, nullptr, 0, nullptr},
        // Too short for a lookup: an all-zero row; the bare server is not in the share map.
        {"\\\\ab", -1, "N_0", 0, "NativeAddConn() failed:ffffffff, Host:\\\\ab"},
        {"\\", -1, nullptr, 0, "strStation length is less than 2. strPath:\\"},
        // The row is invalid: refused after the credentials were read.
        {"\\\\nas2\\vid\\cam", HX_E_NAS_INVALIDSERVER, "N_3", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        store.asked.clear();
        log.host.Clear();
        int32_t before[] = {CountOf(server), CountOf(share), CountOf(gone)};
        EXPECT_EQ(manager->AddNASConnection(c.path), c.result);
        std::vector<std::string> asked;
        if (c.askedNode)
            asked.push_back(c.askedNode);
        EXPECT_EQ(store.asked, asked);
        int32_t ids[] = {server, share, gone};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(CountOf(ids[i]), before[i] + (ids[i] == c.countedId ? 1 : 0));
        if (c.logged) {
            EXPECT_EQ(log.host.Count(c.logged), 1u);
        } else if (c.result >= 0) {
            EXPECT_EQ(log.host.Count("failed"), 0u);
        }
    }
}

TEST_F(NasConnectionTest, ConnectionFailures)
{
    AddShare("nas1", "rec");
    int32_t id = AddServer("nas1");
    store.nodes["N_" + std::to_string(id)] = {"carol", "pw"};
    const std::string path = "\\\\nas1\\rec\\cam";

    // Another user holds the server.
    ASSERT_EQ(Plat_ShareConnect(nullptr, "\\\\nas1\\rec", "dave", "x", 0), 0u);
    EXPECT_EQ(manager->AddNASConnection(path), HX_E_NAS_CREDCONFLICT);
    EXPECT_EQ(log.host.Count("WNetAddConnection2(): remote:\\\\nas1, 4c3"), 1u);
    EXPECT_EQ(CountOf(id), 0);
    ASSERT_EQ(Plat_ShareCancel("\\\\nas1\\rec", 0, 1), 0u);

    // The secure store fails: its code passes up.
    store.failWith = HX_E_SECRSAV_NONODE;
    EXPECT_EQ(manager->AddNASConnection(path), HX_E_SECRSAV_NONODE);
    EXPECT_EQ(log.host.Count("SecrSav_DoOper(eSecrSavOper_GetNode) failed:802b000b, NASID:1"), 1u);
    EXPECT_FALSE(CNASConnManagerProbe::Online(*manager, path));
    store.failWith = 0;

    // The share's folder is gone.
    hxtest::RunCommand("rm -rf '" + Folder("nas1", "rec") + "'");
    EXPECT_EQ(manager->AddNASConnection(path), -1);
    EXPECT_EQ(log.host.Count("NativeAddConn() failed:ffffffff, Host:\\\\nas1"), 1u);
    EXPECT_EQ(CountOf(id), 0);
}

TEST_F(NasConnectionTest, InitAndFreeConnectEveryServerInUse)
{
    AddShare("nas1", "rec");
    AddShare("nas2", "vid");
    int32_t inUse = AddServer("nas1", "", 2);
    int32_t idle = AddServer("nas2", "", 0);
    store.nodes["N_" + std::to_string(inUse)] = {"erin", "pw"};
    store.nodes["N_" + std::to_string(idle)] = {"erin", "pw"};

    EXPECT_EQ(manager->InitNASConnections(), 0);
    EXPECT_TRUE(Connected("\\\\nas1"));
    EXPECT_FALSE(Connected("\\\\nas2"));
    EXPECT_EQ(store.asked, std::vector<std::string>{"N_1"});
    EXPECT_EQ(CountOf(inUse), 2);
    // The server was logged on as "\erin" (no domain): a path of it connects as erin all the same.
    EXPECT_EQ(manager->AddNASConnection("\\\\nas1\\rec\\cam"), 0);
    EXPECT_EQ(CountOf(inUse), 3);

    EXPECT_EQ(manager->FreeNASConnections(), 0);
    EXPECT_FALSE(Connected("\\\\nas1"));
    EXPECT_EQ(log.host.Count("NativeRemoveConn() failed:ffffffff, Host:nas2"), 1u);

    // A failing secure store ends the walk with its code.
    store.failWith = HX_E_SECRSAV_NONODE;
    EXPECT_EQ(manager->InitNASConnections(), HX_E_SECRSAV_NONODE);
}

}  // namespace
}  // namespace nastest
