// The GSM modem manager on a real station database, with gsmlib talking to the modem simulator
// on a pseudo-terminal: direct sends, the queue worker, modems that fail or stop answering.
#include <halvexa/gsm_modem_manager.h>
#include <halvexa/maindb_gsmmodem.h>
#include <halvexa/maindb_shortmessage.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gsm_pdu.h"
#include "gsm_station.h"
#include "modem_sim.h"
#include "plat_serial.h"
#include "services/notify/modem_serial_port.h"

using QNTR::GSMModemManager;

namespace gsmtest {
namespace {

const char kPhone[] = "+4917012345678";

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// What reached the modem, one entry per message: the text of a 7-bit message, or "ucs2 " and the
// hex of its user data.
std::vector<std::string> Sent(const ModemSim& sim)
{
    std::vector<std::string> out;
    for (const auto& line : sim.Commands()) {
        if (line.compare(0, 4, "PDU ") != 0)
            continue;
        SubmitPdu pdu = DecodeSubmit(line.substr(4));
        out.push_back(pdu.coding == QNTR::kSmsCodingUcs2 ? "ucs2 " + Hex(pdu.userData) : pdu.userData);
    }
    return out;
}

size_t CountOf(const std::vector<std::string>& lines, const std::string& line)
{
    size_t n = 0;
    for (const auto& l : lines)
        n += l == line;
    return n;
}

bool WaitFor(const std::function<bool()>& done, int seconds = 20)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// Read and write bound of every modem port, for modems that hang; restored on destruction.
class PortTimeout {
public:
    explicit PortTimeout(unsigned seconds) { Set(seconds); }
    ~PortTimeout() { Set(gsmlib::TIMEOUT_SECS); }

private:
    static void Set(unsigned seconds)
    {
        ModemSim sim;
        QNTR::ModemSerialPort port(sim.device(), 9600, 1, 8, 0, 0, "E0");
        port.setTimeOut(seconds);
    }
};

class GsmManager : public GsmStation {
protected:
    void TearDown() override
    {
        // No test may leave the instance behind for the next, not even one that failed early.
        if (GSMModemManager* left = GSMModemManager::GetInstance(nullptr)) {
            ADD_FAILURE() << "the instance outlived its test";
            while (left->Release() > 0) {
            }
        }
        if (HasFailure()) {
            std::lock_guard<std::mutex> hold(log.host.lock);
            for (const auto& w : log.host.written)
                std::cerr << "logged: " << w.text << "\n";
        }
        GsmStation::TearDown();
    }
    void AddModem(const std::string& device, const char* pin = "")
    {
        GSMModemRecord m{};
        std::strcpy(m.Port, device.c_str());
        m.BaudRate = 115200;
        m.FlowControl = 1;
        m.DataBits = 8;
        std::strcpy(m.PinCode, pin);
        ASSERT_EQ(MainDB_AddGSMModem(db, &m), HX_OK);
    }
    std::string Queue() { return Main("SELECT PhoneNum, length(Message), Status FROM ShortMessageStore ORDER BY ID"); }
    // Counted in this process: the tests poll it, and a command started while the worker holds
    // the port would hold the port's lock too until it has started.
    std::string Pending()
    {
        MainDBCursor* cursor = nullptr;
        ShortMessageRecord m{};
        int n = 0;
        for (HxResult rc = MainDB_GetShortMessageList(db, 0, &cursor, &m); rc == HX_OK;
             rc = MainDB_GetShortMessageNext(cursor, &m))
            ++n;
        if (cursor)
            MainDB_CloseCursor(&cursor);
        return std::to_string(n);
    }

    hxtest::LogCapture log;
};

TEST_F(GsmManager, WithoutSettingsTextsAreQueuedButNotSent)
{
    EXPECT_EQ(GSMModemManager::GetInstance(nullptr), nullptr);
    GSMModemManager* gsm = GSMModemManager::GetInstance(db);
    ASSERT_NE(gsm, nullptr);
    EXPECT_EQ(log.host.Count("No any GSM Modem settings exist in database."), 1u);
    EXPECT_EQ(GSMModemManager::GetInstance(nullptr), gsm);  // a second user

    struct Case {
        const char* phone;
        std::string text;
        int32_t sendNow;
        HxResult rc;
    } cases[] = {
        {kPhone, Repeat("a", 150), 0, HX_OK},
        {"+491701234567890123", "fits", 0, HX_OK},
        {"+49170123456789012345", "number too long for a row", 0, HX_E_INVALIDARG},
        {nullptr, "x", 0, HX_E_INVALIDARG},
        {kPhone, "", 0, HX_OK},  // no part, no row
        {kPhone, "now", 1, QNTR::kGsmNoDevice},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gsm->SendShortMessage(c.phone, c.text.c_str(), c.sendNow), c.rc) << c.text;
    EXPECT_EQ(gsm->SendShortMessage(kPhone, nullptr, 1), HX_E_INVALIDARG);
    EXPECT_EQ(Queue(), std::string("+4917012345678|70|0\n+4917012345678|70|0\n+4917012345678|10|0\n") +
                           "+491701234567890123|4|0");
    EXPECT_EQ(log.host.Count("GSMModemManager::ConnectToDevice Fail: No available device."), 1u);

    // Bad settings change nothing: still no device.
    EXPECT_EQ(gsm->ResetDevice("", 9600, 1, 8, 0, 0, ""), HX_E_INVALIDARG);
    EXPECT_EQ(gsm->ResetDevice(nullptr, 9600, 1, 8, 0, 0, ""), HX_E_INVALIDARG);
    EXPECT_EQ(gsm->ResetDevice("/dev/ttyUSB0", 9600, 1, 8, 0, 0, "123456789"), HX_E_INVALIDARG);
    EXPECT_EQ(gsm->ResetDevice(Repeat("p", 33).c_str(), 9600, 1, 8, 0, 0, ""), HX_E_INVALIDARG);
    EXPECT_EQ(gsm->SendShortMessage(kPhone, "now", 1), QNTR::kGsmNoDevice);

    EXPECT_EQ(gsm->ReleaseSendSMSThread(), HX_OK);  // no worker: nothing to stop
    EXPECT_EQ(gsm->Release(), 1);
    EXPECT_EQ(gsm->Release(), 0);
}

TEST_F(GsmManager, DirectSendsGoThroughTheModemAndCloseIt)
{
    struct Case {
        const char* name;
        std::vector<std::string> simOptions;
        std::string text;
        HxResult rc;
        std::vector<std::string> sent;
        const char* logged;
    } cases[] = {
        {"two 7-bit parts", {}, Repeat("Door 1 forced. ", 5), HX_OK,
         {Repeat("Door 1 forced. ", 4) + "Door 1 for", "ced. "}, nullptr},
        {"ucs2", {}, "T\xC3\xBCr $3", HX_OK, {"ucs2 005400FC0072002000240033"}, nullptr},
        {"network refuses", {"--send-error", "500"}, "two|parts" + Repeat(".", 70), QNTR::kGsmSendFailed,
         {"ucs2 " + Hex(std::string("\0t\0w\0o\0|\0p\0a\0r\0t\0s", 18)) + Repeat("002E", 61)},
         "GSMModemManager::SubmitShortMessage Fail: "},
        // 70 characters outside the basic plane need 140 UTF-16 units: nothing is sent.
        {"part too long for ucs2", {}, Repeat("\xF0\x9F\x98\x80", 70), QNTR::kGsmTooLong, {},
         "GSMModemManager::SubmitShortMessage Fail: Exceed maximum length."},
        {"modem silent", {"--ignore-resets", "3"}, "x", QNTR::kGsmOpenFailed, {},
         "GSMModemManager::ConnectToDevice Fail: reset modem failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModemSim sim(c.simOptions);
        Main("DELETE FROM GSMModem");
        AddModem(sim.device());
        log.host.Clear();
        GSMModemManager* gsm = GSMModemManager::GetInstance(db);
        ASSERT_NE(gsm, nullptr);
        EXPECT_EQ(gsm->SendShortMessage(kPhone, c.text.c_str(), 1), c.rc);
        EXPECT_EQ(Sent(sim), c.sent);
        if (c.logged) {
            EXPECT_EQ(log.host.Count(c.logged), 1u);
        }
        EXPECT_EQ(Queue(), "");  // nothing went into the queue
        // The device is free again.
        if (c.rc == HX_OK) {
            EXPECT_NO_THROW(QNTR::ModemSerialPort(sim.device(), 9600, 1, 8, 0, 0, "E0"));
        }
        EXPECT_EQ(gsm->Release(), 0);
    }
}

// A destination is an optional '+' and 1 to 20 digits; anything else is refused before the
// modem is opened or a row is queued, and a queued row of another program's making fails alone.
TEST_F(GsmManager, DestinationsThatAreNoNumberAreRefused)
{
    ModemSim sim;
    AddModem(sim.device());
    GSMModemManager* gsm = GSMModemManager::GetInstance(db);
    ASSERT_NE(gsm, nullptr);
    const std::string twenty = Repeat("1234567890", 2);
    for (const std::string& phone : {std::string(), std::string("abc"), std::string("+"), std::string("++4917012"),
                                     std::string("+49 170 1234567"), std::string("+49-170-1234567"),
                                     std::string("4917a"), std::string("+4917012\n"), std::string("49+17"),
                                     "+" + twenty + "1", twenty + "1"}) {
        for (int32_t sendNow : {0, 1})
            EXPECT_EQ(gsm->SendShortMessage(phone.c_str(), "x", sendNow), HX_E_INVALIDARG) << phone;
    }
    EXPECT_EQ(Queue(), "");
    EXPECT_EQ(sim.Commands(), std::vector<std::string>{}) << "the modem was opened";

    for (const std::string& phone : {std::string("1"), "+" + twenty, std::string("00491701234")})
        EXPECT_EQ(gsm->SendShortMessage(phone.c_str(), "x", 1), HX_OK) << phone;
    std::vector<std::string> to;
    for (const auto& line : sim.Commands())
        if (line.compare(0, 4, "PDU ") == 0)
            to.push_back(DecodeSubmit(line.substr(4)).destination);
    EXPECT_EQ(to, (std::vector<std::string>{"1", "+" + twenty, "00491701234"}));

    ShortMessageRecord row{};
    std::strcpy(row.PhoneNum, "abc");
    std::strcpy(row.Message, "from elsewhere");
    ASSERT_EQ(MainDB_AddShortMessage(db, &row), HX_OK);
    ASSERT_EQ(gsm->CreateSendSMSThread(), HX_OK);
    ASSERT_EQ(gsm->SendShortMessage(kPhone, "wake", 0), HX_OK);
    ASSERT_TRUE(WaitFor([&] { return Pending() == "0"; })) << Queue();
    EXPECT_EQ(Queue(), "abc|14|-1");
    EXPECT_EQ(Sent(sim), (std::vector<std::string>{"x", "x", "x", "wake"}));
    EXPECT_EQ(gsm->Release(), 0);
}

// A modem that writes empty lines after a message instead of its answer gets the port's time-out
// counted from the message, not from its last line: the send fails within it and lets the
// device go (the simulator would answer after 15 s, or never with gsmlib's 60 s reads).
TEST_F(GsmManager, ModemThatChattersAfterAMessageFailsItWithinTheTimeOut)
{
    PortTimeout bound(2);
    ModemSim sim({"--chatter-after-pdu", "0.3", "--chatter-for", "15"});
    AddModem(sim.device());
    GSMModemManager* gsm = GSMModemManager::GetInstance(db);
    ASSERT_NE(gsm, nullptr);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(gsm->SendShortMessage(kPhone, "alarm", 1), QNTR::kGsmSendFailed);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(9));
    EXPECT_EQ(Sent(sim), std::vector<std::string>{"alarm"});
    EXPECT_EQ(log.host.Count("GSMModemManager::SubmitShortMessage Fail: timeout when reading from TA"), 1u);
    EXPECT_NO_THROW(QNTR::ModemSerialPort(sim.device(), 9600, 1, 8, 0, 0, "E0"));
    EXPECT_EQ(gsm->Release(), 0);
}

TEST_F(GsmManager, ThePinIsAppliedWhenTheSettingsAreRead)
{
    struct Case {
        std::vector<std::string> simOptions;
        std::vector<std::string> pinCommands;  // the PIN handling's commands, in order
        bool failed;
    } cases[] = {
        // A SIM that is ready already: the request is turned off and the modem switched on.
        {{}, {"AT*USEPIN=0", "AT+CFUN=1"}, false},
        {{"--pin-status", "SIM PIN"}, {"AT+CPIN=\"4711\""}, false},
        // No SIM: the reset and retry, whose PIN query fails again.
        {{"--cme-error", "10"}, {"AT*USEPIN=0", "AT+CFUN=1"}, true},
        {{"--cme-error", "13"}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.simOptions.empty() ? "ready" : c.simOptions[1]);
        ModemSim sim(c.simOptions);
        Main("DELETE FROM GSMModem");
        AddModem(sim.device(), "4711");
        log.host.Clear();
        GSMModemManager* gsm = GSMModemManager::GetInstance(db);
        ASSERT_NE(gsm, nullptr);
        std::vector<std::string> pin;
        for (const auto& line : sim.Commands())
            if (line == "AT*USEPIN=0" || line == "AT+CFUN=1" || line.compare(0, 8, "AT+CPIN=") == 0)
                pin.push_back(line);
        EXPECT_EQ(pin, c.pinCommands);
        EXPECT_EQ(log.host.Count("GSMModemManager::SetPinCode Fail: "), c.failed ? 1u : 0u);
        EXPECT_EQ(log.host.Count("4711"), 0u) << "the PIN is never logged";
        // ResetDevice applies a new PIN and reports how that went.
        EXPECT_EQ(gsm->ResetDevice(sim.device().c_str(), 115200, 1, 8, 0, 0, "4711"),
                  c.failed ? QNTR::kGsmPinFailed : HX_OK);
        EXPECT_EQ(gsm->Release(), 0);
    }
}

TEST_F(GsmManager, WorkerSendsTheQueueAndGivesUpOnRowsThatFail)
{
    ModemSim sim;
    AddModem(sim.device());
    GSMModemManager* gsm = GSMModemManager::GetInstance(db);
    ASSERT_NE(gsm, nullptr);
    for (const char* text : {"first", "second", "third"})
        ASSERT_EQ(gsm->SendShortMessage(kPhone, text, 0), HX_OK);
    ASSERT_EQ(gsm->CreateSendSMSThread(), HX_OK);
    EXPECT_EQ(gsm->CreateSendSMSThread(), QNTR::kGsmThreadExists);
    EXPECT_EQ(log.host.Count("GSMModemManager::CreateSendSMSThread Fail: Sending sms thread exist already."), 1u);
    // The first run comes with the first wake; a queued text wakes the idle worker.
    ASSERT_EQ(gsm->SendShortMessage(kPhone, "fourth", 0), HX_OK);
    ASSERT_TRUE(WaitFor([&] { return Pending() == "0"; })) << Queue();
    EXPECT_EQ(Queue(), "");
    EXPECT_EQ(Sent(sim), std::vector<std::string>({"first", "second", "third", "fourth"}));

    // A device that cannot be opened: every pending row is given up.
    ASSERT_EQ(gsm->ResetDevice("/dev/no-such-modem", 115200, 1, 8, 0, 0, ""), HX_OK);
    ASSERT_EQ(gsm->SendShortMessage(kPhone, Repeat("z", 75).c_str(), 0), HX_OK);
    ASSERT_TRUE(WaitFor([&] { return Pending() == "0"; }));
    EXPECT_EQ(Queue(), "+4917012345678|70|-1\n+4917012345678|5|-1");
    EXPECT_EQ(log.host.Count("GSMModemManager::InnerPollingShortMessageStore Fail"), 1u);

    // Back on the modem: the next run sends the new row only.
    ASSERT_EQ(gsm->ResetDevice(sim.device().c_str(), 115200, 1, 8, 0, 0, ""), HX_OK);
    ASSERT_EQ(gsm->SendShortMessage(kPhone, "fifth", 0), HX_OK);
    ASSERT_TRUE(WaitFor([&] { return Pending() == "0"; }));
    EXPECT_EQ(Queue(), "+4917012345678|70|-1\n+4917012345678|5|-1");
    EXPECT_EQ(Sent(sim), std::vector<std::string>({"first", "second", "third", "fourth", "fifth"}));

    EXPECT_EQ(gsm->ReleaseSendSMSThread(), HX_OK);
    EXPECT_EQ(gsm->ReleaseSendSMSThread(), HX_OK);
    EXPECT_EQ(gsm->Release(), 0);
}

TEST_F(GsmManager, ModemThatStopsAnsweringFailsTheRowsLeft)
{
    PortTimeout bound(2);
    ModemSim sim({"--mute-after-sends", "1"});
    AddModem(sim.device());
    GSMModemManager* gsm = GSMModemManager::GetInstance(db);
    ASSERT_NE(gsm, nullptr);
    for (const char* text : {"one", "two"})
        ASSERT_EQ(gsm->SendShortMessage(kPhone, text, 0), HX_OK);
    ASSERT_EQ(gsm->CreateSendSMSThread(), HX_OK);
    ASSERT_EQ(gsm->SendShortMessage(kPhone, "three", 0), HX_OK);  // wakes the worker for all three
    ASSERT_TRUE(WaitFor([&] { return Pending() == "0"; }, 30)) << Queue();
    EXPECT_EQ(Queue(), "+4917012345678|3|-1\n+4917012345678|5|-1");
    EXPECT_EQ(Sent(sim).front(), "one");
    EXPECT_EQ(log.host.Count("GSMModemManager::SubmitShortMessage Fail: "), 2u);
    EXPECT_EQ(gsm->Release(), 0);  // the last release stops the worker too
}

TEST_F(GsmManager, DirectSendTakesTheDeviceFromABusyWorker)
{
    ModemSim sim({"--send-delay", "0.2"});
    AddModem(sim.device());
    GSMModemManager* gsm = GSMModemManager::GetInstance(db);
    ASSERT_NE(gsm, nullptr);
    for (int i = 0; i < 12; ++i)
        ASSERT_EQ(gsm->SendShortMessage(kPhone, ("queued " + std::to_string(i)).c_str(), 0), HX_OK);
    ASSERT_EQ(gsm->CreateSendSMSThread(), HX_OK);
    ASSERT_EQ(gsm->SendShortMessage(kPhone, "wake", 0), HX_OK);
    ASSERT_TRUE(WaitFor([&] { return !Sent(sim).empty(); }));
    ASSERT_EQ(gsm->SendShortMessage(kPhone, "alarm", 1), HX_OK);

    // The worker stopped after the row it was sending, closed the device, and the direct send
    // opened it again; the rows left wait, still pending, for the next run.
    std::vector<std::string> sent = Sent(sim);
    ASSERT_EQ(sent.back(), "alarm");
    size_t before = sent.size() - 1;
    EXPECT_LT(before, 13u);
    EXPECT_EQ(Pending(), std::to_string(13 - before));
    EXPECT_EQ(Main("SELECT count(*) FROM ShortMessageStore WHERE Status <> 0"), "0");
    std::vector<std::string> commands = sim.Commands();
    EXPECT_EQ(CountOf(commands, "ATZ"), 2u);

    ASSERT_EQ(gsm->SendShortMessage(kPhone, "last", 0), HX_OK);
    ASSERT_TRUE(WaitFor([&] { return Pending() == "0"; }, 30)) << Queue();
    EXPECT_EQ(Queue(), "");
    sent = Sent(sim);
    EXPECT_EQ(sent.size(), 15u);
    EXPECT_EQ(sent.back(), "last");
    EXPECT_EQ(gsm->Release(), 0);
}

TEST_F(GsmManager, ReleaseDuringASendFreesTheInstanceWhenTheSendEnds)
{
    ModemSim sim({"--send-delay", "1"});
    AddModem(sim.device());
    GSMModemManager* gsm = GSMModemManager::GetInstance(db);
    ASSERT_NE(gsm, nullptr);
    HxResult sent = HX_E_FAIL;
    std::thread sender([&] { sent = gsm->SendShortMessage(kPhone, "alarm", 1); });
    ASSERT_TRUE(WaitFor([&] { return CountOf(sim.Commands(), "ATZ") == 1; }));
    // The host lets go while its other thread still sends: that send is the last user.
    EXPECT_EQ(gsm->Release(), 1);
    sender.join();
    EXPECT_EQ(sent, HX_OK);
    EXPECT_EQ(Sent(sim), std::vector<std::string>({"alarm"}));
    EXPECT_EQ(GSMModemManager::GetInstance(nullptr), nullptr);
}

TEST_F(GsmManager, UnreadableSettingsGiveNoInstance)
{
    Main("DROP TABLE GSMModem");
    EXPECT_EQ(GSMModemManager::GetInstance(db), nullptr);
    EXPECT_EQ(log.host.Count("Fail to retrieve GSM Modem information from database. ("), 1u);
}

TEST_F(GsmManager, ReleaseEndsAWorkerStuckOnAHungModem)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The worker is ended inside gsmlib's wait for the modem; the sanitizers' runtimes cannot
    // follow a thread that unwinds from there.
    GTEST_SKIP() << "a thread ended mid-wait is beyond the sanitizer runtimes";
#endif
    ModemSim sim({"--mute-after-sends", "1"});
    AddModem(sim.device());
    GSMModemManager* gsm = GSMModemManager::GetInstance(db);
    ASSERT_NE(gsm, nullptr);
    for (const char* text : {"one", "two"})
        ASSERT_EQ(gsm->SendShortMessage(kPhone, text, 0), HX_OK);
    ASSERT_EQ(gsm->CreateSendSMSThread(), HX_OK);
    ASSERT_EQ(gsm->SendShortMessage(kPhone, "three", 0), HX_OK);
    ASSERT_TRUE(WaitFor([&] { return Sent(sim).size() == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // "two" waits for its answer

    // The stop waits its 3000 ms, then ends the worker; the device is closed and the rows it
    // did not get through stay pending for the next worker.
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(gsm->Release(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
    EXPECT_EQ(Queue(), "+4917012345678|3|0\n+4917012345678|5|0");
    PlatSerial* line = nullptr;
    EXPECT_EQ(Plat_SerialOpen(("\\\\.\\" + sim.device()).c_str(), &line), PLAT_ERROR_SUCCESS) << "the port is free";
    Plat_SerialClose(line);
}

}  // namespace
}  // namespace gsmtest
