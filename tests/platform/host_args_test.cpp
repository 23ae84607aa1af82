// The reference host's arguments and exit codes: every mistake is refused with a message that
// names it (exit 2) before anything runs, every failure the library reports carries its code and
// text (exit 1), and no failed command leaves a file behind in the station.
#include <gtest/gtest.h>
#include <unistd.h>

#include "support/test_support.h"

namespace {

// Runs the host executable through the shell and judges it from outside, by its exit code, its
// printed text and the files it leaves. Before each test the fixture lays out a default station in
// a temporary folder, so that a listing of files taken afterwards is a stable baseline. Two tests
// walk a table of cases and compare the listing with that baseline after each one. Tests that need
// another setup, a station path that does not exist yet or a host with fewer capabilities, build
// their own command line instead of using the shared helper.
class HostArguments : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch.write("msg.html", "<p>Door 1 forced</p>");
        int status = -1;
        std::string out = Run("start", &status);  // lays out the default station once
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no case runs against a
        // station that was not laid out.
        ASSERT_EQ(status, 0) << out;
    }
    // The arguments are pasted into the shell line as they are, so a case has to quote its own
    // special characters. The scratch folder is the working folder, which puts a file written
    // under a relative name where Files() lists it. HALVEXA_ETC is removed so that a value from
    // the caller's environment cannot reach the host, and 2>&1 adds the error messages to the
    // returned text.
    std::string Run(const std::string& args, int* status)
    {
        return hxtest::RunCommand("cd '" + scratch.path() + "' && env -u HALVEXA_ETC HALVEXA_STATION='" +
                                      station.path() + "' " + HALVEXA_HOST_EXE + " " + args + " 2>&1",
                                  status);
    }
    // Every file and folder under the station and the scratch folder, with its size.
    std::string Files()
    {
        // find promises no order; sorting lets two listings be compared as plain strings.
        return hxtest::RunCommand("find '" + station.path() + "' '" + scratch.path() + "' -printf '%p %s\\n' | sort");
    }
    // GoogleTest builds a new fixture object for each test, so these folders are not shared
    // between tests.
    hxtest::TempDir station, scratch;
};

TEST_F(HostArguments, MistakesAndFailuresGiveTheirExitCodeAndMessageAndLeaveNoFile)
{
    // The fragments are joined into whole commands below, and leaving one out makes the
    // missing-option cases: mail + html lacks --to, and mail with only --to lacks --html.
    const std::string html = " --html " + scratch.file("msg.html");
    const std::string mail = "mail --server 127.0.0.1 --port " + std::to_string(hxtest::FreePort()) +
                             " --sender station7@example.com";
    // The message may stand anywhere in the output, so a row can give just the telling part, while
    // the status must match exactly. For example, --port 70000 lies outside 1..65535 and is
    // refused with 2, but the recipient 'not an address' gets past the argument check and fails
    // with 1 and 0x80580009. In the NASServer row the C++ literal yields \\nas9\rec\cam1, and the
    // single quotes keep the shell from consuming the backslashes.
    struct Case {
        std::string args;
        int status;
        std::string message;
    } cases[] = {
        // the host's own options and commands
        {"--log-level x start", 2, "halvexa-host: --log-level x: not a whole number in 0..5"},
        {"--log-level 9 start", 2, "halvexa-host: --log-level 9: not a whole number in 0..5"},
        {"--log-level", 2, "halvexa-host: --log-level needs a value"},
        {"--verbose start", 2, "halvexa-host: unknown option --verbose"},
        {"frobnicate", 2, "halvexa-host: unknown command frobnicate"},
        {"sysinfo extra", 2, "halvexa-host sysinfo: unexpected argument extra\nsee 'halvexa-host sysinfo --help'"},
        {"start --now", 2, "halvexa-host start: unknown option --now"},
        // databases: a missing one is reported and never created
        {"db", 2, "halvexa-host db: NAME is required"},
        {"db station nowhere", 2, "KIND nowhere: not one of main, alarm, log, seamless, snapshot"},
        {"db nosuchdb", 1, "halvexa-host db: MainDB_OpenAll: 0x804c0006 the database file could not be opened"},
        {"db nosuchdb seamless", 1, "MainDB_OpenByKind: 0x804c0006 the database file could not be opened"},
        {"reboot --db nosuch", 1,
         "halvexa-host reboot: MainDB_OpenByKind: 0x804c0006 the database file could not be opened"},
        {"reboot --frequency abc", 2, "halvexa-host reboot: --frequency abc: not a whole number in 1..86400000"},
        {"reboot --run -1", 2, "--run -1: not a whole number in 0..604800"},
        {"reboot --db", 2, "--db needs a value"},
        // mail: refused before it connects (the port is closed, so reaching it would fail otherwise)
        {mail + " --to desk@example.com" + html + " --attach " + scratch.file("missing.txt"), 2,
         "halvexa-host mail: --attach " + scratch.file("missing.txt") + ": no such file"},
        {mail + " --to desk@example.com --html " + scratch.file("missing.html"), 2, ": no such file"},
        {mail + " --to desk@example.com" + html + " --image " + scratch.path(), 2, ": not a regular file"},
        {mail + html, 2, "halvexa-host mail: --to is required"},
        {mail + " --to desk@example.com", 2, "halvexa-host mail: --html is required"},
        {mail + " --to 'not an address'" + html, 1,
         "mail not sent: 0x80580009 setting the recipient list failed (recipient without an address)"},
        {mail + " --to 'desk@example.com;not an address'" + html, 1, "0x80580009"},
        {mail + " --to desk@example.com --cc nobody" + html, 1, "0x80580009"},
        {"mail --port abc", 2, "halvexa-host mail: --port abc: not a whole number in 1..65535"},
        {"mail --security 2", 2, "--security 2: not a whole number in 0..1"},
        {"mail --server a --server b", 2, "halvexa-host mail: --server given twice"},
        {"mail --password x", 2, "--password: no password on the command line; set HALVEXA_SMTP_PASSWORD"},
        // Modbus: checked before it connects
        {"modbus --ip 127.0.0.1 --port abc", 2, "halvexa-host modbus: --port abc: not a whole number in 1..65535"},
        {"modbus --ip 127.0.0.1 --port 70000", 2, "--port 70000: not a whole number in 1..65535"},
        {"modbus --ip 127.0.0.1 --port 0", 2, "--port 0: not a whole number in 1..65535"},
        {"modbus --ip 127.0.0.1 --di 40", 2, "halvexa-host modbus: --di 40: not a whole number in 0..32"},
        {"modbus --ip 127.0.0.1 --do -1", 2, "--do -1: not a whole number in 0..32"},
        {"modbus --ip 127.0.0.1 --set 3=maybe", 2, "--set 3=maybe: not N=on or N=off with N in 1..32"},
        {"modbus --ip 127.0.0.1 --set 33=on", 2, "--set 33=on: not N=on or N=off"},
        {"modbus --ip localhost", 2, "--ip localhost: not an IPv4 address"},
        {"modbus --port 502", 2, "halvexa-host modbus: --ip is required"},
        // shares, documents, locations, registry, short messages
        {"nas --wait abc x", 2, "halvexa-host nas: --wait abc: not a whole number in 0..86400"},
        {"nas", 2, "halvexa-host nas: PATH is required"},
        {"nas --store " + scratch.file("missing") + " x", 1,
         "halvexa-host nas: opening the secure store: 0x802b001a file does not exist"},
        {"nas '\\\\nas9\\rec\\cam1'", 1, "halvexa-host nas: \\\\nas9\\rec\\cam1: no share server for it in table NASServer"},
        {"nas x", 1, "connect x: 0xffffffff failed (or nothing found)"},
        {"recdoc station sync " + scratch.file("missing"), 2,
         "halvexa-host recdoc: FOLDER " + scratch.file("missing") + ": no such folder"},
        {"recdoc station sync", 2, "halvexa-host recdoc: FOLDER is required"},
        {"recdoc station write extra", 2, "unexpected argument extra"},
        {"recdoc station read", 2, "write|sync read: not write or sync"},
        {"recdoc station sync " + scratch.path(), 1, "result: 0xffffffff failed (or nothing found)"},
        {"location move a b=c", 2, "rename|export move: not rename or export"},
        {"location rename " + scratch.path() + " Loc7", 2, "halvexa-host location: Loc7: not OLD=NEW"},
        {"location export a 2024-01-05 2024-01-05 out", 2, "halvexa-host location: LOC is required"},
        {"location rename " + scratch.file("missing") + " Loc7=Loc9", 1, "0x806c0201 the target is not a folder"},
        {"registry NOSUCHVALUE", 1, "halvexa-host registry: NOSUCHVALUE: [2, 0x2] "},
        {"registry a b c", 2, "unexpected argument c"},
        {"sms station --to +4917012345678", 2, "halvexa-host sms: --text is required"},
        {"sms station --to +4917012345678 --text x --baud 0", 2, "--baud 0: not a whole number in 1..4000000"},
        {"sms station --to +4917012345678 --text x", 1, "result: 0x805a0006 no port configured"},
    };
    // Taken once, after SetUp has written the station and msg.html. It is not refreshed between
    // cases, so a file left by one case also fails the cases after it; the first one reported is
    // the cause.
    const std::string before = Files();
    for (const auto& c : cases) {
        // Starts at a value that no row expects, so a status that was never filled in cannot pass.
        int status = -1;
        std::string out = Run(c.args, &status);
        // The checks in this loop are not fatal: one wrong case is reported with its arguments and
        // output, and the rest of the table still runs.
        EXPECT_EQ(status, c.status) << c.args << "\n" << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.args << "\n" << out;
        EXPECT_EQ(Files(), before) << c.args << "\n" << out;
    }
}

// A refusal comes before the host touches anything: not even the default station is laid out.
TEST_F(HostArguments, RefusalsComeBeforeTheStationIsLaidOut)
{
    // Only a path: nothing creates this folder before the host runs, so its existence afterwards
    // shows that the host made it.
    const std::string fresh = scratch.file("fresh");
    for (const char* args : {"sysinfo extra", "modbus --ip 127.0.0.1 --di 40", "db", "--log-level 9 start"}) {
        int status = -1;
        // Run() would not do here, because it points the host at the station that SetUp has
        // already laid out.
        std::string out = hxtest::RunCommand("env -u HALVEXA_ETC HALVEXA_STATION='" + fresh + "' " +
                                                 HALVEXA_HOST_EXE + " " + args + " 2>&1",
                                             &status);
        EXPECT_EQ(status, 2) << args << "\n" << out;
        // ls prints the path if the folder exists; otherwise its complaint goes to /dev/null and
        // the output is empty.
        EXPECT_FALSE(hxtest::RunCommand("ls -d '" + fresh + "' 2>/dev/null").size()) << args;
    }
}

// A happy run says what an optional value that is not set means instead of printing an error.
TEST_F(HostArguments, ListingSaysWhatAMissingOptionalValueMeans)
{
    int status = -1;
    std::string out = Run("registry", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("  NVR: not set (read as: not a recorder)\n"), std::string::npos) << out;
    // This is the error form that a lookup of a missing value prints, as in the NOSUCHVALUE case
    // above; the full listing must explain the gap instead.
    EXPECT_EQ(out.find("[2, 0x2]"), std::string::npos) << out;
    out = Run("db station", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("main      station  " + station.path() + "/db/station.db\n"), std::string::npos) << out;
    // No backslash in the whole listing means that database paths are shown in the host's form.
    EXPECT_EQ(out.find('\\'), std::string::npos) << out;
}

// Location folders that cannot be read: a failure with its code, never "done". CI runs the tests
// as root, who reads every folder: there the host runs without the two capabilities that let it.
TEST_F(HostArguments, UnreadableLocationFoldersFail)
{
    // Separate from station and scratch, so Files() does not have to walk a folder that it may be
    // unable to read.
    hxtest::TempDir recordings;
    const std::string rec = recordings.file("rec"), out = recordings.file("out");
    // The tree has to be complete before chmod 0, since an ordinary user could not create anything
    // inside afterwards.
    hxtest::RunCommand("mkdir -p '" + rec + "/2024-01-05/7-Lobby' && touch '" + rec +
                       "/2024-01-05/7-Lobby/2024-01-05.db' && chmod 0 '" + rec + "'");
    // When root executes a program, its capabilities come from the bounding and the inheritable
    // set together, so both have to lose the two entries. The trailing space lets the text stand
    // directly before a command; for other users it is empty and changes nothing.
    const std::string unprivileged =
        geteuid() == 0 ? "setpriv --bounding-set -dac_override,-dac_read_search --inh-caps "
                         "-dac_override,-dac_read_search "
                       : "";
    int status = -1;
    // Probes with the same prefix the host will get. If ls can still list the folder, the failure
    // under test cannot be produced, and the test is skipped rather than failed.
    hxtest::RunCommand(unprivileged + "ls '" + rec + "' >/dev/null 2>&1", &status);
    if (status == 0) {
        // GTEST_SKIP returns from the test at once, so the mode has to be restored first; an
        // ordinary user cannot delete a filled folder of mode 0.
        hxtest::RunCommand("chmod 755 '" + rec + "'");
        GTEST_SKIP() << "a folder of mode 0 can still be read here";
    }
    // Unlike the missing folder in the table further up, which gives 0x806c0201, this folder
    // exists and only reading it fails. Each command must therefore report its own code,
    // 0x806c0204 for the rename and 0x806c0107 for the export.
    struct Case {
        std::string args;
        int status;
        std::string message;
    } cases[] = {
        {"location rename '" + rec + "' Loc7-Lobby=Loc9", 1, "result: 0x806c0204 at least one folder kept its name"},
        {"location export '" + rec + "' 2024-01-05 2024-01-05 '" + out + "' Loc7", 1,
         "result: 0x806c0107 a file-system error ended the walk"},
    };
    const std::string before = Files();
    for (const auto& c : cases) {
        // The same command as in Run(), with the prefix between the variables and the executable:
        // env starts setpriv, which starts the host, and the environment passes through both.
        std::string got = hxtest::RunCommand("cd '" + scratch.path() + "' && env -u HALVEXA_ETC HALVEXA_STATION='" +
                                                 station.path() + "' " + unprivileged + HALVEXA_HOST_EXE + " " +
                                                 c.args + " 2>&1",
                                             &status);
        // Checks that do not end the test matter here, because the chmod after the loop must be
        // reached even when a case fails.
        EXPECT_EQ(status, c.status) << c.args << "\n" << got;
        EXPECT_NE(got.find(c.message), std::string::npos) << c.args << "\n" << got;
        EXPECT_EQ(got.find("done"), std::string::npos) << c.args << "\n" << got;
        EXPECT_EQ(Files(), before) << c.args << "\n" << got;
    }
    hxtest::RunCommand("chmod 755 '" + rec + "'");
}

}  // namespace
