// The host's plain functions: argument checks, forwarding, and the failure lines they log.
#include <halvexa/nas.h>

#include "nas_station.h"

namespace nastest {
namespace {

// Keeps one complete parameter block, so that a test can spoil a copy of it or create the manager
// itself. SetUp does not create the manager, because creation is under test too; a null manager
// tells TearDown that there is nothing to release.
class NasExportsTest : public NasStationTest {
protected:
    void SetUp() override
    {
        // The base SetUp has to run first: it opens db, whose handle is copied into the block
        // below.
        NasStationTest::SetUp();
        param.size = sizeof param;
        param.database = db;
        param.secureContext = &store;
        param.secureOperation = &FakeSecureStore::Operation;
        param.reconnect = &Reconnects::Callback;
        param.reconnectContext = &reconnects;
    }
    void TearDown() override
    {
        // The manager was given db, so it is released before the base TearDown closes that
        // database. A test that releases the manager itself must set the variable to null, or it
        // would be released a second time here.
        if (manager) {
            EXPECT_EQ(NASConnManager_Release(&manager), 0);
        }
        NasStationTest::TearDown();
    }

    hxtest::LogCapture log;
    NASConnManagerParam param{};
    NASConnManager* manager = nullptr;
};

TEST_F(NasExportsTest, InitialChecksItsArguments)
{
    struct Case {
        const char* what;
        // Lambdas without a capture convert to this plain function pointer. Each one changes a
        // single field, so a refusal can be traced to that field.
        void (*spoil)(NASConnManagerParam&);
    } cases[] = {
        {"size 40", [](NASConnManagerParam& p) { p.size = 40; }},
        {"no database", [](NASConnManagerParam& p) { p.database = nullptr; }},
        {"no secure context", [](NASConnManagerParam& p) { p.secureContext = nullptr; }},
        {"no secure operation", [](NASConnManagerParam& p) { p.secureOperation = nullptr; }},
        {"no callback", [](NASConnManagerParam& p) { p.reconnect = nullptr; }},
        {"no callback context", [](NASConnManagerParam& p) { p.reconnectContext = nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case keeps the spoiled fields from adding up and leaves param
        // valid for the successful call further down.
        NASConnManagerParam bad = param;
        c.spoil(bad);
        EXPECT_EQ(NASConnManager_Initial(&manager, &bad), HX_E_INVALIDARG);
        EXPECT_EQ(manager, nullptr);
    }
    EXPECT_EQ(NASConnManager_Initial(nullptr, &param), HX_E_INVALIDARG);
    EXPECT_EQ(NASConnManager_Initial(&manager, nullptr), HX_E_INVALIDARG);
    ASSERT_EQ(NASConnManager_Initial(&manager, &param), 0);
    ASSERT_NE(manager, nullptr);
    // A variable that already holds a manager is refused with HX_E_HANDLE and keeps its value, so
    // the first manager is not lost.
    NASConnManager* kept = manager;
    EXPECT_EQ(NASConnManager_Initial(&manager, &param), HX_E_HANDLE);
    EXPECT_EQ(manager, kept);

    // Release leaves the variable to the caller.
    EXPECT_EQ(NASConnManager_Release(nullptr), HX_E_INVALIDARG);
    EXPECT_EQ(NASConnManager_Release(&manager), 0);
    EXPECT_EQ(manager, kept);
    // Release did not clear the variable, so the test does. The next call then passes a valid
    // address holding null, which gives HX_E_HANDLE, whereas a null address gave HX_E_INVALIDARG
    // above.
    manager = nullptr;
    EXPECT_EQ(NASConnManager_Release(&manager), HX_E_HANDLE);
    EXPECT_TRUE(log.host.written.empty());
}

TEST_F(NasExportsTest, NullArgumentsAreRefusedWithoutALogLine)
{
    // A real manager is needed here, so that in the second call of the loop the null path is the
    // sole reason for the refusal.
    ASSERT_EQ(NASConnManager_Initial(&manager, &param), 0);
    using PathFn = HxResult (*)(NASConnManager*, const char*);
    for (PathFn f : {&NASConnManager_ConnectNAS, &NASConnManager_DisconnectNAS, &NASConnManager_AddOfflineNAS,
                     &NASConnManager_RemoveOfflineNAS}) {
        EXPECT_EQ(f(nullptr, "\\\\nas1\\rec"), HX_E_INVALIDARG);
        EXPECT_EQ(f(manager, nullptr), HX_E_INVALIDARG);
    }
    EXPECT_EQ(NASConnManager_ConnectOfflineNAS(nullptr), HX_E_INVALIDARG);
    EXPECT_EQ(NASConnManager_DisconnectOfflineNAS(nullptr), HX_E_INVALIDARG);
    EXPECT_TRUE(log.host.written.empty());
}

// The cases share one manager and run in table order, and some build on earlier ones: the path
// added offline is removed by the next case, so removing it once more finds nothing and gives -1.
// Reordering the table changes the results.
TEST_F(NasExportsTest, ResultsAndTheirLogLines)
{
    // The share is listed but its folder is not made. Connecting to nas1 therefore finds a server
    // row and fails with -1, while nas9 has no row and gives HX_S_NO_ROW.
    AddShare("nas1", "rec", false);
    int32_t id = AddServer("nas1");
    store.nodes["N_" + std::to_string(id)] = {"gina", "pw"};
    ASSERT_EQ(NASConnManager_Initial(&manager, &param), 0);

    struct Case {
        const char* what;
        HxResult (*call)(NASConnManager*);
        HxResult result;
        // The whole list is compared, so a missing, extra or reordered line fails the case.
        // HX_S_NO_ROW (4c0000) is logged by the class alone, while the negative result of
        // connecting to nas1 is logged by the class and then by the exported function.
        std::vector<std::string> logged;  // every failure line, in order
    } cases[] = {
        {"connect, no share server",
         [](NASConnManager* m) { return NASConnManager_ConnectNAS(m, "\\\\nas9\\rec"); }, HX_S_NO_ROW,
         {"CNASConnManager::AddNASConnection failed:4c0000"}},
        {"disconnect, no share server",
         [](NASConnManager* m) { return NASConnManager_DisconnectNAS(m, "\\\\nas9\\rec"); }, 0, {}},
        {"connect, share unreachable",
         [](NASConnManager* m) { return NASConnManager_ConnectNAS(m, "\\\\nas1\\rec\\cam"); }, -1,
         {"NativeAddConn() failed:ffffffff, Host:\\\\nas1", "CNASConnManager::AddNASConnection failed:ffffffff",
          "NASConnManager_ConnectNAS() failed:ffffffff"}},
        {"disconnect, too short", [](NASConnManager* m) { return NASConnManager_DisconnectNAS(m, "\\"); }, -1,
         {"strStation length is less than 2. strPath:\\", "NASConnManager_DisconnectNAS() failed: ffffffff"}},
        {"add offline", [](NASConnManager* m) { return NASConnManager_AddOfflineNAS(m, "\\\\nas1\\rec"); }, 0, {}},
        {"remove offline", [](NASConnManager* m) { return NASConnManager_RemoveOfflineNAS(m, "\\\\nas1\\rec"); }, 0,
         {}},
        {"remove offline, not listed",
         [](NASConnManager* m) { return NASConnManager_RemoveOfflineNAS(m, "\\\\nas1\\rec"); }, -1,
         {"CNASConnManager::RemoveOfflineNAS() failed:ffffffff"}},
        {"start retry", [](NASConnManager* m) { return NASConnManager_ConnectOfflineNAS(m); }, 0, {}},
        {"stop retry", [](NASConnManager* m) { return NASConnManager_DisconnectOfflineNAS(m); }, 0, {}},
    };
    // Set once a line with the exports as its source turns up in some case. Without it the source
    // check in the loop would also pass if filtered stayed empty.
    bool exportsSeen = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.host.Clear();
        EXPECT_EQ(c.call(manager), c.result);
        std::vector<std::string> failures;
        {
            // Both lists are read under the capture's lock; the texts are copied out, so the
            // comparison runs after the guard is gone.
            std::lock_guard<std::mutex> guard(log.host.lock);
            for (const auto& w : log.host.written)
                if (w.text.find("WNet") == std::string::npos)
                    failures.push_back(w.text);
            // The functions' own lines name the exports as their source, the manager's the class.
            for (const auto& f : log.host.filtered) {
                EXPECT_TRUE(f.file == "NASConnManager" || f.file == "CNASConnManager") << f.file;
                exportsSeen |= f.file == "NASConnManager";
            }
        }
        EXPECT_EQ(failures, c.logged);
    }
    EXPECT_TRUE(exportsSeen);
}

}  // namespace
}  // namespace nastest
