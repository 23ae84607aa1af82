// The reference host's arguments and exit codes: every mistake is refused with a message that
// names it (exit 2) before anything runs, every failure the library reports carries its code and
// text and names what failed (exit 1), and no failed command leaves a file behind in the station.
#include <gtest/gtest.h>
#include <unistd.h>

#include "support/test_support.h"

namespace {

// Runs the host program as a child process in a shell and judges it by exit status, printed text
// and the files it leaves. The two folders have separate roles: station is where the host keeps
// its data, scratch holds the input files of the commands and is their working folder.
class HostArguments : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch.write("msg.html", "<p>Door 1 forced</p>");
        // The explicit length of 11 is needed because the data holds zero bytes: built from the
        // literal alone, the string would end after the first four. The bytes are raw JPEG data,
        // which gives the --image option a file that exists but is not base64 text.
        scratch.write("snapshot.jpg", std::string("\xff\xd8\xff\xe0\x00\x10JFIF\x00", 11));
        int status = -1;
        // Laying out the station here keeps its files out of the later comparisons: otherwise the
        // first command of a test would create them and look as if it had left something behind.
        std::string out = Run("start", &status);  // lays out the default station once
        ASSERT_EQ(status, 0) << out;
    }
    // env: further variables for the host (HALVEXA_STATION=... names another station). args may
    // redirect the host's standard input and output; its standard error is what is returned.
    std::string Run(const std::string& args, int* status, const std::string& env = "")
    {
        // The braces matter. A redirection in args, such as >/dev/full, applies to the host alone,
        // while 2>&1 around the group still brings its standard error back here; written after
        // args it would follow standard output into /dev/full. env comes after the default
        // HALVEXA_STATION because the later of two assignments wins. The cd makes a file written
        // under a relative name land in scratch, where Files() sees it.
        return hxtest::RunCommand("cd '" + scratch.path() + "' && { env -u HALVEXA_ETC HALVEXA_STATION='" +
                                      station.path() + "' " + env + " " + HALVEXA_HOST_EXE + " " + args + "; } 2>&1",
                                  status);
    }
    // A copy of the station, changed by the shell command change run in it.
    std::string CopyOfStation(const std::string& name, const std::string& change)
    {
        // The name must be new for each call: cp -a into a folder that already exists would put
        // the copy inside it instead of making it the copy.
        const std::string copy = scratch.file(name);
        // The steps are joined by &&, so "ok" is printed only if the copy, the cd and the change
        // all succeeded. The check is an EXPECT because a fatal ASSERT cannot be used in a
        // function that returns a value.
        EXPECT_EQ(hxtest::RunCommand("cp -a '" + station.path() + "' '" + copy + "' && cd '" + copy + "' && " + change +
                                     " && echo ok"),
                  "ok\n");
        return copy;
    }
    // Every file and folder under the station and the scratch folder, with its size.
    std::string Files()
    {
        // find lists entries in no fixed order, so the lines are sorted to make two listings
        // comparable as text. A new, removed, renamed or resized entry shows up as a difference; a
        // change that keeps the size does not.
        return hxtest::RunCommand("find '" + station.path() + "' '" + scratch.path() + "' -printf '%p %s\\n' | sort");
    }
    hxtest::TempDir station, scratch;
};

TEST_F(HostArguments, MistakesAndFailuresGiveTheirExitCodeAndMessageAndLeaveNoFile)
{
    // Starts with a space, as do the options the cases add, so that the pieces can be joined after
    // mail in any order.
    const std::string html = " --html " + scratch.file("msg.html");
    // A complete beginning of a mail command. Every case built on it then has one mistake of its
    // own, and the message shows that this mistake was what stopped it, not a missing server or
    // sender.
    const std::string mail = "mail --server 127.0.0.1 --port " + std::to_string(hxtest::FreePort()) +
                             " --sender station7@example.com";
    // Nothing is expected to listen here, so the Modbus case gets through the argument checks and
    // fails while connecting. Its expected message ends at "0x", leaving the exact code open.
    const std::string closedPort = std::to_string(hxtest::FreePort());
    // Truncates the file to nothing, which the host must report as damaged and not quietly lay out
    // anew. Like the next copy it lies in scratch, so Files() also watches that the broken station
    // stays as it is.
    const std::string damaged = CopyOfStation("damaged", ": > etc/registry.conf");
    // The tag is never closed, so the file exists and opens but cannot be parsed. The expected
    // message must carry the reader's text and the path of this copy.
    const std::string badConfig = CopyOfStation("badconfig", "echo '<Configuration><Property' > Config.xml");
    // Gives "db other" a main database but no alarm database. Opening then gets past db/other.db
    // and must name log/other_Alarm.db, where "db nosuchdb" already fails on the main file. An
    // empty answer from cp means that it had nothing to complain about.
    ASSERT_EQ(hxtest::RunCommand("cp '" + station.file("db/station.db") + "' '" + station.file("db/other.db") + "'"), "");
    // Several cases come in pairs around a limit. A telephone number of 20 digits passes the check
    // and fails later with "no port configured" and status 1, while one of 21 digits is refused
    // with status 2. In the same way --di 40 is outside 0..32, and --set 33=on is outside 1..32.
    struct Case {
        // Goes through the shell as written, so each case does its own quoting. The share names
        // are in single quotes to keep their backslashes: '\\\\nas9\\rec\\cam1' in the source
        // reaches the host as \\nas9\rec\cam1. An empty value needs '' to arrive as an argument at
        // all.
        std::string args;
        int status;
        // Only has to occur somewhere in the output, so many cases give just the telling part.
        // Where a line break ends the text, it also pins down that nothing follows on that line.
        std::string message;
        // Stays empty for the cases that use the fixture's station; the others name a station
        // folder of their own, which replaces the default one.
        std::string env = "";
    } cases[] = {
        // the host's own options and commands
        {"--log-level x start", 2, "halvexa-host: --log-level x: not a whole number in 0..5"},
        {"--log-level 9 start", 2, "halvexa-host: --log-level 9: not a whole number in 0..5"},
        {"--log-level", 2, "halvexa-host: --log-level needs a value"},
        {"--verbose start", 2, "halvexa-host: unknown option --verbose"},
        {"--log-level 3 --log-level 5 start", 2, "halvexa-host: --log-level given twice"},
        {"--version extra", 2, "halvexa-host: unexpected argument extra\n"},
        {"sysinfo >/dev/full", 1, "halvexa-host sysinfo: cannot write the output: No space left on device"},
        {"--help >/dev/full", 1, "halvexa-host: cannot write the output: No space left on device"},
        // a command's help, wherever it stands; an option's value is never taken for it
        {"db station --help", 0, "usage: halvexa-host [--log-level N] db NAME [KIND]\n"},
        {"modbus --port abc -h", 0, "usage: halvexa-host [--log-level N] modbus --ip ADDRESS [--port N]"},
        {"recdoc --help station sync", 0, "usage: halvexa-host [--log-level N] recdoc NAME write\n"
                                          "       halvexa-host [--log-level N] recdoc NAME sync FOLDER\n"},
        {"sms station --text x --to --help", 2, "halvexa-host sms: --to --help: not a telephone number"},
        // the default station
        {"start", 2, "halvexa-host start: HALVEXA_STATION: the station folder's name holds a line break",
         "HALVEXA_STATION='" + scratch.file("new\nline") + "'"},
        {"start", 1, "halvexa-host: cannot create the station folder " + scratch.file("msg.html/station") +
                         ": Not a directory",
         "HALVEXA_STATION=" + scratch.file("msg.html/station")},
        {"db station", 1, "halvexa-host: the station file " + damaged + "/etc/registry.conf is damaged (it is empty): "
                          "remove it, or the whole station folder " + damaged + ", and the next command lays it out anew",
         "HALVEXA_STATION=" + damaged},
        {"db station", 1, "halvexa-host db: MainDB_OpenAll: 0x80350008 XML reader: unclosed token (reading " +
                          badConfig + "/Config.xml)",
         "HALVEXA_STATION=" + badConfig},
        {"frobnicate", 2, "halvexa-host: unknown command frobnicate"},
        {"sysinfo extra", 2, "halvexa-host sysinfo: unexpected argument extra\nsee 'halvexa-host sysinfo --help'"},
        {"start --now", 2, "halvexa-host start: unknown option --now"},
        // databases: a missing one is reported and never created
        {"db", 2, "halvexa-host db: NAME is required"},
        {"db station nowhere", 2, "KIND nowhere: not one of main, alarm, log, seamless, snapshot"},
        {"db nosuchdb", 1, "halvexa-host db: MainDB_OpenAll: 0x804c0006 the database file could not be opened (" +
                               station.file("db/nosuchdb.db") + ")"},
        {"db other", 1, "MainDB_OpenAll: 0x804c0006 the database file could not be opened (" +
                            station.file("log/other_Alarm.db") + ")"},
        {"db nosuchdb seamless", 1, "MainDB_OpenByKind: 0x804c0006 the database file could not be opened (" +
                                        station.file("log/nosuchdb.db") + ")"},
        {"db station alarm", 1, "MainDB_OpenByKind: 0x804c0006 the database file could not be opened (" +
                                    station.file("log/station.db") + ")"},
        {"reboot --db nosuch", 1,
         "halvexa-host reboot: MainDB_OpenByKind: 0x804c0006 the database file could not be opened (" +
             station.file("db/nosuch.db") + ")"},
        {"reboot --frequency abc", 2, "halvexa-host reboot: --frequency abc: not a whole number in 1..86400000"},
        {"reboot --run -1", 2, "--run -1: not a whole number in 0..604800"},
        {"reboot --db", 2, "--db needs a value"},
        // mail: refused before it connects (the port is closed, so reaching it would fail otherwise)
        {mail + " --to desk@example.com" + html + " --attach " + scratch.file("missing.txt"), 2,
         "halvexa-host mail: --attach " + scratch.file("missing.txt") + ": no such file"},
        {mail + " --to desk@example.com --html " + scratch.file("missing.html"), 2, ": no such file"},
        {mail + " --to desk@example.com" + html + " --image " + scratch.path(), 2, ": not a regular file"},
        {mail + " --to desk@example.com" + html + " --image " + scratch.file("snapshot.jpg"), 2,
         "halvexa-host mail: --image " + scratch.file("snapshot.jpg") + ": not base64 text"},
        {mail + " --to desk@example.com" + html + " --image " + scratch.file("msg.html"), 2, ": not base64 text"},
        {mail + " --to desk@example.com" + html + " --user desk --password-stdin <&-", 2,
         "halvexa-host mail: --password-stdin: standard input holds no password"},
        {mail + " --to desk@example.com" + html + " --user desk --password-stdin </dev/null", 2,
         "--password-stdin: standard input holds no password"},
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
        {"modbus --ip 127.0.0.1 --port " + closedPort, 1,
         "halvexa-host modbus: AddDevice, connecting to 127.0.0.1 port " + closedPort + ": 0x"},
        // shares, documents, locations, registry, short messages
        {"nas --wait abc x", 2, "halvexa-host nas: --wait abc: not a whole number in 0..86400"},
        {"nas", 2, "halvexa-host nas: PATH is required"},
        {"nas --store " + scratch.file("missing") + " '\\\\nas1\\rec\\cam1'", 1,
         "halvexa-host nas: opening the secure store: 0x802b001a file does not exist"},
        {"nas '\\\\nas9\\rec\\cam1'", 1, "halvexa-host nas: \\\\nas9\\rec\\cam1: no share server for it in table NASServer"},
        {"nas x", 2, "halvexa-host nas: PATH x: no such folder\nsee 'halvexa-host nas --help'"},
        {"nas " + scratch.file("missing"), 2, "halvexa-host nas: PATH " + scratch.file("missing") + ": no such folder"},
        {"nas 'D:\\rec'", 2, "halvexa-host nas: PATH D:\\rec: no such folder"},
        {"recdoc station sync " + scratch.file("missing"), 2,
         "halvexa-host recdoc: FOLDER " + scratch.file("missing") + ": no such folder"},
        {"recdoc station sync", 2, "halvexa-host recdoc: FOLDER is required"},
        {"recdoc station write extra", 2, "unexpected argument extra"},
        {"recdoc station read", 2, "write|sync read: not write or sync"},
        {"recdoc station sync " + scratch.path(), 1,
         "result: 0xffffffff failed (or nothing found)\nhalvexa-host recdoc: reading " + scratch.path() +
             "/Recording Doc.csv: it is missing, unreadable, too large, or has a line of fewer than five fields"},
        {"location move a b=c", 2, "rename|export move: not rename or export"},
        {"location rename " + scratch.path() + " Loc7", 2, "halvexa-host location: Loc7: not OLD=NEW"},
        {"location export a 2024-01-05 2024-01-05 out", 2, "halvexa-host location: LOC is required"},
        {"location rename " + scratch.file("missing") + " Loc7=Loc9", 1, "0x806c0201 the target is not a folder"},
        {"location rename " + scratch.path() + " Loc7-Lobby=Loc8 Loc9-Gate=Loc7 Loc7-Lobby=Loc9", 2,
         "halvexa-host location: Loc7-Lobby=Loc9: OLD Loc7-Lobby given twice"},
        {"location export " + scratch.path() + " 2024-02-01 2024-01-05 " + scratch.file("out") + " Loc7", 2,
         "halvexa-host location: FROM 2024-02-01 is after TO 2024-01-05"},
        {"registry NOSUCHVALUE", 1, "halvexa-host registry: NOSUCHVALUE: [2, 0x2] "},
        {"registry a b c", 2, "unexpected argument c"},
        {"sms station --to +4917012345678", 2, "halvexa-host sms: --text is required"},
        {"sms station --to +4917012345678 --text x --baud 0", 2, "--baud 0: not a whole number in 1..4000000"},
        {"sms station --to +4917012345678 --text x", 1, "result: 0x805a0006 no port configured"},
        {"sms station --to 12345678901234567890 --text x", 1, "result: 0x805a0006 no port configured"},
        {"sms station --to '' --text x", 2, "halvexa-host sms: --to '': not a telephone number (an optional + and 1 to 20 digits)"},
        {"sms station --to 123456789012345678901 --text x", 2, "--to 123456789012345678901: not a telephone number"},
        {"sms station --to + --text x", 2, "--to +: not a telephone number"},
        {"sms station --to ++4917 --text x", 2, "--to ++4917: not a telephone number"},
        {"sms station --to '+49 170' --text x", 2, "--to +49 170: not a telephone number"},
        {"sms station --to 0800-CALL --text x", 2, "--to 0800-CALL: not a telephone number"},
        {"sms station --to +4917012345678 --text ''", 2, "halvexa-host sms: --text '': empty"},
    };
    // Taken after all copies and extra files above have been made. Anything the setup adds below
    // this line would count as left behind by the first case.
    const std::string before = Files();
    for (const auto& c : cases) {
        // Set to a value that no case expects, so a run that reports no status cannot pass.
        int status = -1;
        std::string out = Run(c.args, &status, c.env);
        EXPECT_EQ(status, c.status) << c.args << "\n" << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.args << "\n" << out;
        // Compared after every case and not once at the end, so that a failure names the command
        // that left the file. It also keeps the cases independent: each one starts from the same
        // files.
        EXPECT_EQ(Files(), before) << c.args << "\n" << out;
    }
}

// A refusal comes before the host touches anything: not even the default station is laid out.
TEST_F(HostArguments, RefusalsComeBeforeTheStationIsLaidOut)
{
    // Only a path, nothing is created. The command is put together by hand because Run would name
    // the fixture's station, which SetUp has already laid out.
    const std::string fresh = scratch.file("fresh");
    // One mistake of each sort: an argument too many, a value out of range, a required argument
    // left out, and a bad value for an option of the host itself.
    for (const char* args : {"sysinfo extra", "modbus --ip 127.0.0.1 --di 40", "db", "--log-level 9 start"}) {
        int status = -1;
        std::string out = hxtest::RunCommand("env -u HALVEXA_ETC HALVEXA_STATION='" + fresh + "' " +
                                                 HALVEXA_HOST_EXE + " " + args + " 2>&1",
                                             &status);
        EXPECT_EQ(status, 2) << args << "\n" << out;
        // ls -d prints the path if the folder exists. Its complaint about a missing one is thrown
        // away, so empty output means that the host created nothing.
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
    // "[2, 0x2]" is how the host prints the error for a value that is missing, as the NOSUCHVALUE
    // case above expects. In the listing the same condition must appear in words only.
    EXPECT_EQ(out.find("[2, 0x2]"), std::string::npos) << out;
    out = Run("db station", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("main      station  " + station.path() + "/db/station.db\n"), std::string::npos) << out;
    // Paths must be shown in the form the system uses, with forward slashes throughout.
    EXPECT_EQ(out.find('\\'), std::string::npos) << out;
}

// Location folders that cannot be read: a failure with its code, never "done". CI runs the tests
// as root, who reads every folder: there the host runs without the two capabilities that let it.
TEST_F(HostArguments, UnreadableLocationFoldersFail)
{
    // Kept apart from station and scratch because Files() walks those two, and find could not
    // enter a folder of mode 0 there.
    hxtest::TempDir recordings;
    const std::string rec = recordings.file("rec"), out = recordings.file("out");
    // Builds one day with one location and an empty database file in it. The chmod has to come
    // last: once rec has mode 0, an ordinary user can no longer create anything below it.
    hxtest::RunCommand("mkdir -p '" + rec + "/2024-01-05/7-Lobby' && touch '" + rec +
                       "/2024-01-05/7-Lobby/2024-01-05.db' && chmod 0 '" + rec + "'");
    // The two capabilities let root pass over file modes. They are taken from the bounding set and
    // from the inheritable set, because a program that root starts gets its capabilities from
    // both. For any other user the prefix is empty and the command runs as it is.
    const std::string unprivileged =
        geteuid() == 0 ? "setpriv --bounding-set -dac_override,-dac_read_search --inh-caps "
                         "-dac_override,-dac_read_search "
                       : "";
    int status = -1;
    // A trial with the same prefix the host will get. If ls can still list the folder, the cases
    // below would find readable folders and prove nothing, so the test is skipped.
    hxtest::RunCommand(unprivileged + "ls '" + rec + "' >/dev/null 2>&1", &status);
    if (status == 0) {
        // Done before the skip because GTEST_SKIP returns at once and the chmod at the end of the
        // test is not reached.
        hxtest::RunCommand("chmod 755 '" + rec + "'");
        GTEST_SKIP() << "a folder of mode 0 can still be read here";
    }
    struct Case {
        std::string args;
        int status;
        std::string message;
    } cases[] = {
        {"location rename '" + rec + "' Loc7-Lobby=Loc9", 1, "result: 0x806c0204 at least one folder kept its name"},
        {"location export '" + rec + "' 2024-01-05 2024-01-05 '" + out + "' Loc7", 1,
         "result: 0x806c0107 a file-system error ended the walk"},
    };
    // Covers station and scratch only; the recordings are outside this comparison.
    const std::string before = Files();
    for (const auto& c : cases) {
        // Built here and not with Run because the prefix has to stand between the variables and
        // the host: env sets them and starts setpriv, which drops the capabilities and then starts
        // the host.
        std::string got = hxtest::RunCommand("cd '" + scratch.path() + "' && env -u HALVEXA_ETC HALVEXA_STATION='" +
                                                 station.path() + "' " + unprivileged + HALVEXA_HOST_EXE + " " +
                                                 c.args + " 2>&1",
                                             &status);
        EXPECT_EQ(status, c.status) << c.args << "\n" << got;
        EXPECT_NE(got.find(c.message), std::string::npos) << c.args << "\n" << got;
        // Checked in addition to the status, so that a failed run cannot also claim success in its
        // text.
        EXPECT_EQ(got.find("done"), std::string::npos) << c.args << "\n" << got;
        EXPECT_EQ(Files(), before) << c.args << "\n" << got;
    }
    // Gives the folder its normal mode back, so that it can be entered again when recordings goes
    // out of scope.
    hxtest::RunCommand("chmod 755 '" + rec + "'");
}

}  // namespace
