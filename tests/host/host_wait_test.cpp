// The host's long waits (nas --wait, reboot --run, sms --queue --wait) say what changed as it
// happens and end as soon as nothing is left to wait for: each test acts on the host's own lines
// and gives it a bound far beyond what the work needs.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>

#include "host/host_run.h"
#include "support/test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

class HostWaits : public ::testing::Test {
protected:
    void SetUp() override
    {
        int status = -1;
        std::string out = hxtest::RunCommand(hosttest::HostOn(station.path(), "start") + " 2>&1", &status);
        ASSERT_EQ(status, 0) << out;
    }
    // Seconds since start, for the bound the wait must have ended within.
    static double Since(Clock::time_point start)
    {
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
    hxtest::TempDir station;
};

// The test modem on a pseudo-terminal, a process of its own: it prints its terminal's path first.
class Modem {
public:
    explicit Modem(const std::string& options)
    {
        int out[2];
        if (pipe(out) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            const std::string command = std::string("exec /usr/bin/python3 ") + HALVEXA_SOURCE_DIR +
                                        "/tests/peers/gsm_modem.py --log '" + log.file("modem.log") + "' " + options;
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        FILE* f = fdopen(out[0], "r");
        char line[512] = "";
        if (f && std::fgets(line, sizeof line, f))
            m_device.assign(line, strcspn(line, "\n"));
        if (f)
            std::fclose(f);
    }
    ~Modem()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    const std::string& device() const { return m_device; }

private:
    hxtest::TempDir log;
    pid_t m_pid = -1;
    std::string m_device;
};

// A share that is offline at first: the wait prints the path when the retry brings it back and
// ends then, long before its bound.
TEST_F(HostWaits, NasEndsItsWaitWhenTheLastOfflinePathIsBack)
{
    const std::string share = station.file("offline");  // no such folder yet: the share is unreachable
    station.write("etc/shares.conf", "\\\\nas1\\rec = " + share + "\n");
    const auto start = Clock::now();
    hosttest::Streamed host(hosttest::HostOn(station.path(), "--log-level 0 nas --wait 900 '\\\\nas1\\rec\\cam1'"));
    ASSERT_TRUE(host.WaitFor("connect \\\\nas1\\rec\\cam1: 0xffffffff")) << host.out();
    ASSERT_TRUE(host.WaitFor("waiting up to 900 s for 1 offline path (retried every 30 s)\n")) << host.out();
    station.write("offline/cam1/.keep", "");  // the system has mounted the share
    ASSERT_TRUE(host.WaitFor("reconnected: \\\\nas1\\rec\\cam1\n")) << host.out();
    EXPECT_EQ(host.Finish(), 0) << host.out();
    EXPECT_NE(host.out().find("every offline path is back\ndisconnect \\\\nas1\\rec\\cam1: 0x00000000 done\n"),
              std::string::npos)
        << host.out();
    EXPECT_LT(Since(start), 600) << host.out();
}

// The check starts the station's reboot program at the reboot time, a second from now; the host
// says so, even with its log switched off, and leaves.
TEST_F(HostWaits, RebootEndsItsRunOnceTheRebootProgramStarted)
{
    const time_t at = time(nullptr) + 1;
    struct tm local;
    ASSERT_NE(localtime_r(&at, &local), nullptr);
    const int seconds = (local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec;
    hxtest::Sqlite(station.file("db/station.db"),
                   "UPDATE StationCfgInt SET CfgIntValue = 1 WHERE CfgIntID = 67;"
                   "UPDATE StationCfgInt SET CfgIntValue = " + std::to_string(seconds) + " WHERE CfgIntID = 68");
    const auto start = Clock::now();
    hosttest::Streamed host(hosttest::HostOn(station.path(), "--log-level 0 reboot --frequency 200 --run 900"));
    ASSERT_TRUE(host.WaitFor("waiting up to 900 s for the reboot time\n")) << host.out();
    ASSERT_TRUE(host.WaitFor("reboot program started\n")) << host.out();
    EXPECT_EQ(host.Finish(), 0) << host.out();
    EXPECT_LT(Since(start), 600) << host.out();
    EXPECT_EQ(host.out().find("waited"), std::string::npos) << host.out();
}

// Each part is told as the worker sends it or gives it up, and the wait ends with the last one.
TEST_F(HostWaits, SmsQueueTellsEachPartAndEndsWithTheLast)
{
    const std::string text(75, 'x');  // two parts
    struct Case {
        const char* modem;
        int status;
        const char* lines[3];
    } cases[] = {
        {"", 0, {"part 1 of 2: sent\n", "part 2 of 2: sent\n", "pending 0, failed 0\n"}},
        {"--send-error 500", 1, {"part 1 of 2: failed\n", "part 2 of 2: failed\n", "pending 0, failed 2\n"}},
    };
    for (const auto& c : cases) {
        Modem modem(c.modem);
        ASSERT_FALSE(modem.device().empty());
        const auto start = Clock::now();
        hosttest::Streamed host(hosttest::HostOn(station.path(), "--log-level 0 sms station --port " + modem.device() +
                                                                     " --to +4917012345678 --text " + text +
                                                                     " --queue --wait 900"));
        ASSERT_TRUE(host.WaitFor("queued 2 parts; waiting up to 900 s for them\n")) << host.out();
        for (const char* line : c.lines)
            EXPECT_TRUE(host.WaitFor(line)) << c.modem << "\n" << line << "\n" << host.out();
        EXPECT_EQ(host.Finish(), c.status) << c.modem << "\n" << host.out();
        EXPECT_LT(Since(start), 600) << c.modem << "\n" << host.out();
    }
}

}  // namespace
