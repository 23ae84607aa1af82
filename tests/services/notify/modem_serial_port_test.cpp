// The modem port on pseudo-terminals: its line settings, the reset handshake against the modem
// simulator, line reads and writes, and gsmlib's MeTa sending a message through it.
#include "services/notify/modem_serial_port.h"

#include <gsmlib/gsm_me_ta.h>
#include <gsmlib/gsm_sms.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "gsm_pdu.h"
#include "modem_sim.h"
#include "plat_serial.h"
#include "services/notify/modem_serial_line.h"
#include "support/test_support.h"

using gsmlib::GsmException;
using gsmtest::ModemSim;

namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds, rounded down, on a clock that does not jump when the system time is set.
long ElapsedMs(Clock::time_point since)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// A pseudo-terminal pair kept by the test itself, for settings that need no modem.
struct Pty {
    int master = -1, slave = -1;
    std::string path;
    // openpty fills in both descriptors and the terminal's path. If it fails, the exception leaves
    // the constructor and the destructor does not run, so nothing is closed that was not opened.
    Pty()
    {
        char name[256];
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty failed");
        path = name;
    }
    ~Pty()
    {
        close(master);
        close(slave);
    }
    termios Line() const
    {
        termios t{};
        tcgetattr(master, &t);  // the master reads the terminal side's settings
        return t;
    }
};

// Turns the outcome of opening a port into one string that a table can hold: the message and
// whether gsmlib classed it as an operating system error, or "opened". A port that does open is
// closed again at the end of the try block. Exceptions of other types pass through and fail the
// test.
std::string OpenFailure(const std::string& device)
{
    try {
        QNTR::ModemSerialPort port(device, 9600, 1, 8, 0, 0, "E0");
    } catch (const GsmException& e) {
        return std::string(e.what()) + (e.getErrorClass() == gsmlib::OSError ? " [os]" : " [other]");
    }
    return "opened";
}

TEST(ModemSerialLine, ParityAndHandshakeFollowTheSettings)
{
    // Parity 1 to 4 is taken over and switches checking on; values outside, such as 5 or -1,
    // become no parity. XON/XOFF is on for flow control 0 and off for 1 and 7, whatever the
    // parity.
    struct Case {
        uint32_t flowControl;
        int32_t parity;
        uint8_t wantParity, wantCheck, wantXonXoff;
    } cases[] = {
        {0, 2, 2, 1, 1}, {1, 2, 2, 1, 0}, {1, 1, 1, 1, 0}, {1, 3, 3, 1, 0}, {1, 4, 4, 1, 0},
        {1, 0, 0, 0, 0}, {1, 5, 0, 0, 0}, {7, -1, 0, 0, 0}, {0, 0, 0, 0, 1},
    };
    PlatSerialLine before{};
    // Both hardware handshakes start switched on, so the zero sum below shows that the function
    // clears them and does not merely leave them alone.
    before.fOutxDsrFlow = before.fOutxCtsFlow = 1;
    for (const auto& c : cases) {
        PlatSerialLine l = QNTR::ModemSerialLine(before, 19200, c.flowControl, 7, 2, c.parity);
        SCOPED_TRACE("flow " + std::to_string(c.flowControl) + " parity " + std::to_string(c.parity));
        EXPECT_EQ(l.baudRate, 19200u);
        EXPECT_EQ(l.byteSize, 7);
        EXPECT_EQ(l.stopBits, 2);
        EXPECT_EQ(l.parity, c.wantParity);
        EXPECT_EQ(l.fParity, c.wantCheck);
        EXPECT_EQ(l.fOutX, c.wantXonXoff);
        EXPECT_EQ(l.fInX, c.wantXonXoff);
        EXPECT_EQ(l.fOutxCtsFlow + l.fOutxDsrFlow, 0);
        // Each field is 0 or 1, so a sum of 3 means that all three are set.
        EXPECT_EQ(l.fBinary + l.fDtrOn + l.fRtsOn, 3);
    }
    PlatSerialTimeouts t = QNTR::ModemSerialTimeouts();
    EXPECT_EQ(std::vector<uint32_t>({t.readInterval, t.readTotalMultiplier, t.readTotalConstant,
                                     t.writeTotalMultiplier, t.writeTotalConstant}),
              std::vector<uint32_t>({100, 10, 100, 10, 100}));
}

TEST(PlatSerial, LineSettingsReachTheTerminal)
{
    Pty pty;
    PlatSerial* s = nullptr;
    ASSERT_EQ(Plat_SerialOpen(("\\\\.\\" + pty.path).c_str(), &s), PLAT_ERROR_SUCCESS);
    // Stop 0 is one stop bit, 1 is one and a half and 2 is two; one and a half goes only with five
    // data bits, and two not with five, so 8/1 and 5/2 are refused. 12345 baud and nine data bits
    // are refused as well. Parity and its checking are separate: the 2400 baud row generates
    // parity but leaves INPCK off because check is 0.
    struct Case {
        uint32_t baud;
        uint8_t bits, stop, parity, check, xon;
        uint32_t want;  // status
        speed_t speed;
        tcflag_t cflags, iflags;  // expected set bits among CSIZE, CSTOPB, PARENB, PARODD, CMSPAR / INPCK, IXON, IXOFF
    } cases[] = {
        {9600, 8, 0, 0, 0, 1, 0, B9600, CS8, IXON | IXOFF},
        {115200, 7, 0, 2, 1, 0, 0, B115200, CS7 | PARENB, INPCK},
        {38400, 8, 2, 1, 1, 0, 0, B38400, CS8 | CSTOPB | PARENB | PARODD, INPCK},
        {4800, 5, 1, 3, 1, 0, 0, B4800, CS5 | CSTOPB | PARENB | PARODD | CMSPAR, INPCK},
        {2400, 6, 0, 4, 0, 0, 0, B2400, CS6 | PARENB | CMSPAR, 0},
        {12345, 8, 0, 0, 0, 0, PLAT_ERROR_INVALID_PARAMETER, 0, 0, 0},
        {9600, 9, 0, 0, 0, 0, PLAT_ERROR_INVALID_PARAMETER, 0, 0, 0},
        {9600, 8, 1, 0, 0, 0, PLAT_ERROR_INVALID_PARAMETER, 0, 0, 0},
        {9600, 5, 2, 0, 0, 0, PLAT_ERROR_INVALID_PARAMETER, 0, 0, 0},
    };
    // A pseudo-terminal always carries eight bits without parity: it keeps every other flag.
    const tcflag_t cmask = CSTOPB | PARODD | CMSPAR, imask = INPCK | IXON | IXOFF;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.baud) + " " + std::to_string(c.bits) + "/" + std::to_string(c.stop));
        PlatSerialLine line{};
        line.baudRate = c.baud;
        line.byteSize = c.bits;
        line.stopBits = c.stop;
        line.parity = c.parity;
        line.fParity = c.check;
        line.fOutX = line.fInX = c.xon;
        line.fBinary = line.fDtrOn = line.fRtsOn = 1;
        ASSERT_EQ(Plat_SerialSetLine(s, &line), c.want);
        // A refused setting has nothing to read back from the terminal.
        if (c.want != PLAT_ERROR_SUCCESS)
            continue;
        termios t = pty.Line();
        EXPECT_EQ(cfgetospeed(&t), c.speed);
        EXPECT_EQ(t.c_cflag & cmask, c.cflags & cmask);
        EXPECT_EQ(t.c_iflag & imask, c.iflags);
        EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);  // bytes pass unchanged
        PlatSerialLine back{};
        ASSERT_EQ(Plat_SerialGetLine(s, &back), PLAT_ERROR_SUCCESS);
        // Byte size and parity kind are left out, because the pseudo-terminal does not keep the
        // bits they would be read from.
        EXPECT_EQ(std::vector<int>({(int)back.baudRate, back.fParity, back.fOutX, back.fInX, back.fDtrOn, back.fRtsOn}),
                  std::vector<int>({(int)c.baud, c.check, c.xon, c.xon, 1, 1}));
    }
    // A pseudo-terminal has no modem lines: switching them is not a failure.
    EXPECT_EQ(Plat_SerialSetDtr(s, 0), PLAT_ERROR_SUCCESS);
    EXPECT_EQ(Plat_SerialSetDtr(s, 1), PLAT_ERROR_SUCCESS);
    // Not shared: a second opener is refused while the first holds the device.
    PlatSerial* second = nullptr;
    EXPECT_EQ(Plat_SerialOpen(("\\\\.\\" + pty.path).c_str(), &second), PLAT_ERROR_ACCESS_DENIED);
    Plat_SerialClose(s);
    // Closing gives the device up, so the same path opens again.
    ASSERT_EQ(Plat_SerialOpen(("\\\\.\\" + pty.path).c_str(), &second), PLAT_ERROR_SUCCESS);
    Plat_SerialClose(second);
}

TEST(ModemSerialPort, DevicesThatCannotBeOpenedOrSetRaise)
{
    hxtest::EtcDir etc;
    const std::string file = etc.file("plain.txt");
    etc.write("plain.txt", "not a terminal\n");
    ModemSim sim;
    // Keeps the simulator's device open through the loop below; the "taken" row depends on it. sim
    // is declared first, so it outlives the port.
    QNTR::ModemSerialPort holder(sim.device(), 9600, 1, 8, 0, 0, "E0");
    // The plain file shows a second stage of failure: it can be opened, and only asking for its
    // line settings fails, so the message is another one and carries no error number. Error 2
    // means the device was not found, 5 that access was denied.
    struct Case {
        std::string device, failure;
    } cases[] = {
        {"/dev/no-such-modem", "opening device '\\\\.\\/dev/no-such-modem'. Error:2 [os]"},
        {"COM7", "opening device '\\\\.\\COM7'. Error:2 [os]"},  // not in serial.conf
        {sim.device(), "opening device '\\\\.\\" + sim.device() + "'. Error:5 [os]"},  // taken
        {file, "GetCommState device '" + file + "' [os]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpenFailure(c.device), c.failure);
}

TEST(ModemSerialPort, ResetsTheModemAndSendsTheInitString)
{
    // Each try sleeps twice: 400 ms each in the first and 1000 ms each in the second. A modem that
    // misses one reset therefore costs at least 2 * 400 + 2 * 1000 = 2800 ms. "CABLE: GSM" counts
    // as an answer to the reset just as the simulator's usual reply does.
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> commands;
        long minMs;  // the hold-offs slept
    } cases[] = {
        {{}, {"ATZ", "ATE0"}, 2 * 400},
        {{"--reset-answer", "CABLE: GSM"}, {"ATZ", "ATE0"}, 2 * 400},
        // Silent to the first reset: the second try, after its own hold-offs, is answered.
        {{"--ignore-resets", "1"}, {"ATZ", "ATZ", "ATE0"}, 2 * 400 + 2 * 1000},
    };
    for (const auto& c : cases) {
        ModemSim sim(c.options);
        auto start = Clock::now();
        // The constructor runs the whole handshake before it returns, so the time and the commands
        // can be checked right after it. The init string "E0" arrives as "ATE0".
        QNTR::ModemSerialPort port(sim.device(), 115200, 1, 8, 0, 0, "E0");
        EXPECT_GE(ElapsedMs(start), c.minMs);
        EXPECT_EQ(sim.Commands(), c.commands);
    }
}

TEST(ModemSerialPort, SilentModemFailsAfterThreeTries)
{
    ModemSim sim({"--ignore-resets", "3"});
    auto start = Clock::now();
    EXPECT_EQ(OpenFailure(sim.device()), "reset modem failed '" + sim.device() + "' [other]");
    // The third try sleeps twice 2000 ms, which makes at least 6800 ms in all.
    EXPECT_GE(ElapsedMs(start), 2 * (400 + 1000 + 2000));
    // No "ATE0" follows: the init string is sent only after a reset has been answered.
    EXPECT_EQ(sim.Commands(), std::vector<std::string>({"ATZ", "ATZ", "ATZ"}));
}

TEST(ModemSerialPort, LongPortNamesMapThroughTheSettings)
{
    hxtest::EtcDir etc;
    ModemSim sim;
    etc.write("serial.conf", "# port names of this machine\nCOM123456789 = " + sim.device() + "\n");
    // The settings file has the name in capitals and the port is asked for in small letters: case
    // does not matter in the lookup.
    QNTR::ModemSerialPort port("com123456789", 9600, 0, 8, 0, 2, "E0");
    EXPECT_EQ(sim.Commands(), std::vector<std::string>({"ATZ", "ATE0"}));
}

TEST(ModemSerialPort, ReadsAndWritesLines)
{
    ModemSim sim;
    QNTR::ModemSerialPort port(sim.device(), 9600, 1, 8, 0, 0, "E0");
    // The answer comes as four lines: an empty one, the name, another empty one and "OK". getLine
    // returns each with its line end, and no echo of the command comes first because the init
    // string switched it off.
    port.putLine("AT+CGMI");
    EXPECT_EQ(port.getLine(), "\r\n");
    EXPECT_EQ(port.getLine(), "Halvexa test modem\r\n");
    timeval shortWait{1, 0};
    // wait only reports that something can be read and takes nothing away: the next byte is still
    // the '\r' of the second empty line.
    EXPECT_TRUE(port.wait(&shortWait));
    EXPECT_EQ(port.readByte(), '\r');
    // The byte goes back to the front, so getLine returns the whole line end and not just its
    // '\n'.
    port.putBack('\r');
    EXPECT_EQ(port.getLine(), "\r\n");
    EXPECT_EQ(port.getLine(), "OK\r\n");
    timeval fifth{0, 200000};
    // "OK" was the end of the answer, so nothing arrives within the 200 ms.
    EXPECT_FALSE(port.wait(&fifth));
    // The time-out counts from the last line written (the simulator leaves an empty one
    // unanswered).
    port.setTimeOut(1);
    port.putLine("");
    // The clock starts a little after the line was written, so slightly less than the full second
    // may be left; hence 900 ms. The upper bound is loose to allow for a busy machine.
    auto start = Clock::now();
    EXPECT_THROW(port.readByte(), GsmException);
    EXPECT_GE(ElapsedMs(start), 900);
    EXPECT_LT(ElapsedMs(start), 10000);
    port.setTimeOut(gsmlib::TIMEOUT_SECS);
}

// gsmlib's own modem object on the port: its start-up chat, the message service, the PIN
// state and a message sent in PDU mode, which arrives at the modem as encoded.
TEST(ModemSerialPort, GsmlibSendsAMessageThroughIt)
{
    ModemSim sim;
    // The reference-counted handle is shared with the MeTa object below. sim is declared before
    // both, so the simulator is still there when the port closes.
    gsmlib::Ref<gsmlib::Port> port = QNTR::ModemSerialPortOpen(sim.device(), 9600, 1, 8, 0, 0, "E0");
    gsmlib::MeTa meta(port);
    meta.setMessageService(1);
    EXPECT_EQ(meta.getPINStatus(), "READY");
    gsmlib::Ref<gsmlib::SMSSubmitMessage> msg = new gsmlib::SMSSubmitMessage();
    gsmlib::Address to("+4917012345678");
    msg->setDestinationAddress(to);
    msg->setDataCodingScheme(gsmlib::DataCodingScheme(8));
    // "Hi!" in big-endian UCS2, two bytes for each character. The length is given because the
    // first byte is already zero.
    msg->setUserData(std::string("\x00H\x00i\x00!", 6));
    // send() talks to the modem through this AT object, so it has to be set first.
    msg->setAt(meta.getAt());
    msg->send();
    std::string pdu;
    // The simulator logs the message among the ordinary commands and marks it with "PDU ". The
    // loop keeps the last such line without its mark; an empty string afterwards means that no
    // message arrived.
    for (const auto& line : sim.Commands())
        if (line.compare(0, 4, "PDU ") == 0)
            pdu = line.substr(4);
    ASSERT_FALSE(pdu.empty());
    gsmtest::SubmitPdu sent = gsmtest::DecodeSubmit(pdu);
    EXPECT_EQ(sent.coding, 8u);
    EXPECT_EQ(gsmtest::Hex(sent.userData), "004800690021");
}

}  // namespace
