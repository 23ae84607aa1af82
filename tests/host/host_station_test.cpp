// The default station lays out whole pieces or none: a layout cut short (a full disk, a host
// killed at any moment) leaves nothing half-written and the next command completes it; a piece
// that is damaged is refused, naming its file; two hosts starting at once lay it out once; a
// relative HALVEXA_STATION names the caller's folder.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>

#include "host/host_run.h"
#include "support/test_support.h"

namespace {

using hosttest::HostOn;

// Every file and folder under folder, with its size.
std::string Listing(const std::string& folder)
{
    return hxtest::RunCommand("cd '" + folder + "' && find . -printf '%p %s\\n' | sort");
}

// The commands that need every piece: the databases, the settings, the store with its log-on.
void ExpectStationServes(const std::string& station, const std::string& context)
{
    int status = -1;
    std::string out = hxtest::RunCommand(HostOn(station, "db station") + " 2>&1", &status);
    EXPECT_EQ(status, 0) << context << "\n" << out;
    ASSERT_EQ(hxtest::RunCommand("mkdir -p '" + station + "/shares/nas1/rec/cam1'", &status), "");
    out = hxtest::RunCommand(HostOn(station, "nas '\\\\nas1\\rec\\cam1'") + " 2>&1", &status);
    EXPECT_EQ(status, 0) << context << "\n" << out;
    EXPECT_EQ(hxtest::RunCommand("ls -A '" + station + "' | grep -c '^\\.layout$'"), "0\n") << context;
}

// Runs the host's first layout and kills it after delay; the exec'd host has its own process.
void KillDuringLayout(const std::string& station, std::chrono::microseconds delay)
{
    pid_t pid = fork();
    if (pid == 0) {
        unsetenv("HALVEXA_ETC");
        setenv("HALVEXA_STATION", station.c_str(), 1);
        execl(HALVEXA_HOST_EXE, HALVEXA_HOST_EXE, "--log-level", "0", "start", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    usleep(static_cast<useconds_t>(delay.count()));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

TEST(HostStation, AFullDiskLeavesNoFileAndTheNextRunLaysOutTheStation)
{
    hxtest::TempDir scratch;
    const std::string station = scratch.file("station");
    int status = -1;
    // Any byte written exceeds the limit, as on a full disk.
    std::string out = hxtest::RunCommand("(ulimit -f 0; " + HostOn(station, "start") + ") 2>&1 | cat", &status);
    EXPECT_NE(out.find("halvexa-host: cannot lay out the station file " + station + "/etc/registry.conf: File too large"),
              std::string::npos)
        << out;
    EXPECT_EQ(hxtest::RunCommand("find '" + station + "' -type f"), "");
    ExpectStationServes(station, "after a full disk");
}

TEST(HostStation, AHostKilledAtAnyMomentOfTheLayoutLeavesAStationTheNextRunCompletes)
{
    hxtest::TempDir scratch;
    // How long a whole layout takes here, to spread the kills over it.
    const auto start = std::chrono::steady_clock::now();
    int status = -1;
    hxtest::RunCommand(HostOn(scratch.file("timed"), "--log-level 0 start"), &status);
    ASSERT_EQ(status, 0);
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<long> moment(0, whole.count() * 5 / 4);
    for (int round = 0; round < 16; ++round) {
        const std::string station = scratch.file("station" + std::to_string(round));
        const std::chrono::microseconds delay(moment(random));
        KillDuringLayout(station, delay);
        ExpectStationServes(station, "killed after " + std::to_string(delay.count()) + " us");
    }
}

TEST(HostStation, ADamagedPieceIsRefusedNamingItsFileUntilItIsRemoved)
{
    struct Case {
        const char* piece;
        const char* damage;  // shell command run in the station folder
        const char* why;
    } cases[] = {
        {"etc/registry.conf", ": > etc/registry.conf", "it is empty"},
        {"Config.xml", ": > Config.xml", "it is empty"},
        {"db/station.db", "echo 'not a database' > db/station.db", "it is no SQLite database"},
        {"log/station_Log.db", ": > log/station_Log.db", "it is empty"},
        {"Server/RebootApp.exe", "rm Server/RebootApp.exe && mkdir Server/RebootApp.exe", "it is not a regular file"},
        {"secure", "rm secure/store", "its file store: No such file or directory"},
        {"secure", ": > secure/identity", "its file identity: it is empty"},
    };
    for (const auto& c : cases) {
        hxtest::TempDir scratch;
        const std::string station = scratch.file("station");
        int status = -1;
        hxtest::RunCommand(HostOn(station, "start"), &status);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(hxtest::RunCommand("cd '" + station + "' && " + c.damage + " && echo ok"), "ok\n") << c.damage;
        const std::string damaged = Listing(station);
        std::string out = hxtest::RunCommand(HostOn(station, "db station") + " 2>&1", &status);
        EXPECT_EQ(status, 1) << c.damage << "\n" << out;
        EXPECT_EQ(out, "halvexa-host: the station file " + station + "/" + c.piece + " is damaged (" + c.why +
                           "): remove it, or the whole station folder " + station +
                           ", and the next command lays it out anew\n")
            << c.damage;
        EXPECT_EQ(Listing(station), damaged) << c.damage;
        hxtest::RunCommand("rm -r '" + station + "/" + c.piece + "'");
        ExpectStationServes(station, c.damage);
    }
}

TEST(HostStation, TwoHostsStartingAtOnceLayOutOneStation)
{
    hxtest::TempDir scratch;
    const std::string station = scratch.file("station");
    hosttest::Streamed first(HostOn(station, "db station")), second(HostOn(station, "db station"));
    EXPECT_EQ(first.Finish(), 0) << first.out();
    EXPECT_EQ(second.Finish(), 0) << second.out();
    ExpectStationServes(station, "two at once");
}

// The host changes into the station folder for Config.xml; the settings must still name it.
TEST(HostStation, ARelativeStationFolderIsTheCallersFolder)
{
    hxtest::TempDir scratch;
    const std::string run = "cd '" + scratch.path() + "' && env -u HALVEXA_ETC HALVEXA_STATION=rel/station " +
                            HALVEXA_HOST_EXE + " ";
    int status = -1;
    std::string out = hxtest::RunCommand(run + "db station 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("main      station  " + scratch.path() + "/rel/station/db/station.db\n"), std::string::npos)
        << out;
    ASSERT_EQ(hxtest::RunCommand("mkdir -p '" + scratch.path() + "/rel/station/shares/nas1/rec/cam1'"), "");
    for (const char* args : {"nas '\\\\nas1\\rec\\cam1'", "recdoc station write", "reboot", "registry DB_PATH"}) {
        out = hxtest::RunCommand(run + args + " 2>&1", &status);
        EXPECT_EQ(status, 0) << args << "\n" << out;
    }
    EXPECT_NE(out.find("DB_PATH = " + scratch.path() + "/rel/station/db\n"), std::string::npos) << out;
}

}  // namespace
