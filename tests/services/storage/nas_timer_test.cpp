// The offline retry and the access test, run on the scheduler agent's threads and, where the
// next pass would be 30 or 60 seconds away, through the probe.
#include <halvexa/nas_conn_manager.h>

#include <chrono>
#include <memory>
#include <thread>

#include "nas_probe.h"
#include "nas_station.h"
#include "plat_share.h"

using QNTR::KP9020::CNASConnManager;

namespace nastest {
namespace {

class NasTimerTest : public NasStationTest {
protected:
    void SetUp() override
    {
        NasStationTest::SetUp();
        AddShare("nas1", "rec");
        AddShare("nas2", "vid", false);
        AddShare("nas3", "cam", false);
        for (const char* host : {"nas1", "nas2", "nas3"})
            store.nodes["N_" + std::to_string(AddServer(host))] = {"frank", "pw"};
        manager.reset(new CNASConnManager(db, &store, &FakeSecureStore::Operation, &Reconnects::Callback,
                                          &reconnects));
    }
    void TearDown() override
    {
        manager.reset();
        NasStationTest::TearDown();
    }
    // Waits up to two seconds for the log to hold needle n times.
    bool WaitForLog(const std::string& needle, size_t n = 1)
    {
        for (int i = 0; i < 200; ++i) {
            if (log.host.Count(needle) >= n)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    hxtest::LogCapture log;
    std::unique_ptr<CNASConnManager> manager;
    const std::string up = "\\\\nas1\\rec\\cam1", down2 = "\\\\nas2\\vid\\cam1", down3 = "\\\\nas3\\cam\\x";
};

TEST_F(NasTimerTest, OfflineListHoldsEachPathOnce)
{
    EXPECT_EQ(manager->AddOfflineNAS(up.c_str()), 0);
    EXPECT_EQ(manager->AddOfflineNAS(up.c_str()), 0);
    EXPECT_EQ(manager->RemoveOfflineNAS(up.c_str()), 0);
    EXPECT_EQ(manager->RemoveOfflineNAS(up.c_str()), -1);
    // Paths compare exactly, case included; a long path is cut to 384 characters.
    EXPECT_EQ(manager->AddOfflineNAS(down2.c_str()), 0);
    EXPECT_EQ(manager->RemoveOfflineNAS("\\\\NAS2\\vid\\cam1"), -1);
    // A long path is held once too, and removing it finds it.
    std::string longPath(500, 'x');
    EXPECT_EQ(manager->AddOfflineNAS(longPath.c_str()), 0);
    EXPECT_EQ(manager->AddOfflineNAS(longPath.c_str()), 0);
    EXPECT_TRUE(CNASConnManagerProbe::Offline(*manager, longPath.substr(0, 384)));
    EXPECT_EQ(manager->RemoveOfflineNAS(longPath.c_str()), 0);
    EXPECT_EQ(manager->RemoveOfflineNAS(longPath.c_str()), -1);
}

TEST_F(NasTimerTest, RetryConnectsWhatCameBackAndKeepsTheRest)
{
    for (const std::string& p : {up, down2, down3})
        ASSERT_EQ(manager->AddOfflineNAS(p.c_str()), 0);
    // The first pass runs at once on the offline agent.
    ASSERT_EQ(manager->ConnectOfflineNAS(), 0);
    ASSERT_TRUE(WaitForLog("AddNASConnection path:\\\\nas3\\cam\\x failed:FFFFFFFF"));
    EXPECT_EQ(reconnects.Count(), 1u);
    EXPECT_EQ(reconnects.paths[0], up);
    EXPECT_TRUE(CNASConnManagerProbe::Online(*manager, up));
    EXPECT_FALSE(CNASConnManagerProbe::Offline(*manager, up));
    EXPECT_TRUE(CNASConnManagerProbe::Offline(*manager, down2));
    EXPECT_EQ(CountOf(1), 1);

    // nas2's folder appears: the next pass connects it. The retry is stopped first, so that
    // only the probe's pass runs.
    EXPECT_EQ(manager->DisconnectOfflineNAS(), 0);
    hxtest::RunCommand("mkdir -p '" + Folder("nas2", "vid") + "'");
    EXPECT_EQ(CNASConnManagerProbe::RetryPass(*manager), -1);  // the last path of the pass failed
    EXPECT_EQ(reconnects.Count(), 2u);
    EXPECT_FALSE(CNASConnManagerProbe::Offline(*manager, down2));
    EXPECT_TRUE(CNASConnManagerProbe::Offline(*manager, down3));

    // An empty list makes a pass that reports -1 and connects nothing.
    EXPECT_EQ(manager->RemoveOfflineNAS(down3.c_str()), 0);
    EXPECT_EQ(CNASConnManagerProbe::RetryPass(*manager), -1);
    EXPECT_EQ(reconnects.Count(), 2u);
    for (const char* s : {"\\\\nas1", "\\\\nas2"})
        Plat_ShareCancel(s, 0, 1);
}

TEST_F(NasTimerTest, RetryKeepsTheCountOfTheServersOtherPaths)
{
    const std::string other = "\\\\nas1\\rec\\cam2";
    ASSERT_EQ(manager->AddNASConnection(up), 0);
    ASSERT_EQ(manager->AddOfflineNAS(other.c_str()), 0);
    EXPECT_EQ(CNASConnManagerProbe::RetryPass(*manager), 0);
    EXPECT_EQ(CountOf(1), 2);
    // A path that is still online gives its count back before it connects again.
    ASSERT_EQ(manager->AddOfflineNAS(up.c_str()), 0);
    EXPECT_EQ(CNASConnManagerProbe::RetryPass(*manager), 0);
    EXPECT_EQ(CountOf(1), 2);
    EXPECT_EQ(reconnects.Count(), 2u);
    EXPECT_EQ(manager->RemoveNASConnection(up), 0);
    EXPECT_EQ(manager->RemoveNASConnection(other), 0);
    EXPECT_EQ(CountOf(1), 0);
}

TEST_F(NasTimerTest, AccessTestReportsAndKeepsThePath)
{
    const std::string cam = Folder("nas1", "rec") + "/cam1";
    hxtest::RunCommand("mkdir -p '" + cam + "'");
    CNASConnManagerProbe::StopAccessTimer(*manager);  // the construction's pass is over
    ASSERT_EQ(manager->AddNASConnection(up), 0);
    EXPECT_EQ(CNASConnManagerProbe::AccessPass(*manager), 0);
    EXPECT_EQ(log.host.Count("NAS \\\\nas1\\rec\\cam1 can be accessed"), 1u);
    EXPECT_EQ(hxtest::RunCommand("ls -A '" + cam + "'"), "");  // the test file is gone again

    // The folder is lost: reported, and the path stays online.
    hxtest::RunCommand("rm -rf '" + Folder("nas1", "rec") + "'");
    EXPECT_EQ(CNASConnManagerProbe::AccessPass(*manager), 0);
    EXPECT_EQ(log.host.Count("Cannot access NAS \\\\nas1\\rec\\cam1, error 2"), 1u);
    EXPECT_EQ(log.host.Count("can be accessed"), 1u);
    EXPECT_TRUE(CNASConnManagerProbe::Online(*manager, up));
    Plat_ShareCancel("\\\\nas1", 0, 1);
}

// A link in the test file's place (put there by another machine that writes to the share) is
// not followed: nothing is created where it points, and the pass reports the path.
TEST_F(NasTimerTest, AccessTestFollowsNoLink)
{
    const std::string cam = Folder("nas1", "rec") + "/cam1";
    const std::string outside = Folder("nas1", "rec") + "/../../outside";
    hxtest::RunCommand("mkdir -p '" + cam + "' '" + outside + "'");
    hxtest::RunCommand("ln -s '" + outside + "/planted' '" + cam + "/test_nas_connection.txt'");
    CNASConnManagerProbe::StopAccessTimer(*manager);  // the construction's pass is over
    ASSERT_EQ(manager->AddNASConnection(up), 0);
    EXPECT_EQ(CNASConnManagerProbe::AccessPass(*manager), 0);
    EXPECT_EQ(log.host.Count("Cannot access NAS \\\\nas1\\rec\\cam1, error 5"), 1u);
    EXPECT_EQ(hxtest::RunCommand("ls -A '" + outside + "'"), "");
    EXPECT_EQ(hxtest::RunCommand("ls -A '" + cam + "'"), "test_nas_connection.txt\n");
    Plat_ShareCancel("\\\\nas1", 0, 1);
}

TEST_F(NasTimerTest, ReleaseWhileTheRetryRuns)
{
    for (const std::string& p : {down2, down3})
        ASSERT_EQ(manager->AddOfflineNAS(p.c_str()), 0);
    ASSERT_EQ(manager->ConnectOfflineNAS(), 0);
    ASSERT_EQ(manager->ConnectOfflineNAS(), 0);  // arming again re-arms the same token
    std::thread other([&] {
        for (int i = 0; i < 50; ++i)
            manager->AddOfflineNAS(("\\\\nas2\\vid\\" + std::to_string(i)).c_str());
    });
    other.join();
    manager.reset();  // stops both agents, frees both lists
    SUCCEED();
}

}  // namespace
}  // namespace nastest
