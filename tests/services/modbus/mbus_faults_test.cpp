// libmbus against devices that answer wrongly, late or not at all, and against bad handles.
#include <gtest/gtest.h>
#include <halvexa/mbus.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "peers/modbus_naming_device.h"
#include "peers/modbus_raw_peer.h"
#include "services/modbus/mbus_sock.h"
#include "support/test_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using hxtest::ModbusFrame;
using hxtest::RawAnswer;
using hxtest::RawModbusPeer;

namespace {

std::string bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list)
        s.push_back(static_cast<char>(b));
    return s;
}

struct Connected {
    explicit Connected(int port, uint32_t timeout = 1)
    {
        mbus_init(&h);
        h.timeout = timeout;
        ok = mbus_connect(&h, "127.0.0.1", static_cast<uint16_t>(port), 0) == 0;
    }
    ~Connected() { mbus_close(&h); }
    mbus h{};
    bool ok = false;
};

struct BadAnswer {
    const char* name;
    std::string answer;     // sent after the request's first four bytes
    int expected;
    const char* stderrText; // part of what the library prints, or null
};

// Read 8 coils (one byte) from unit 1.
TEST(MbusFaults, MalformedAnswersToACoilReadAreRefused)
{
    const BadAnswer cases[] = {
        {"normal", bytes({0, 4, 1, 1, 1, 0x5A}), 0, nullptr},
        {"exception", bytes({0, 3, 1, 0x81, 2}), 1, nullptr},
        {"other unit", bytes({0, 4, 2, 1, 1, 0x5A}), -1, nullptr},
        {"other function", bytes({0, 4, 1, 3, 1, 0x5A}), -1, nullptr},
        {"short header", bytes({0}), -1, "can't read response header"},
        {"short body", bytes({0, 4, 1, 1}), -1, "can't read response body"},
        {"empty body", bytes({0, 0}), -1, "length out of range"},
        {"length past the frame", bytes({0, 255, 1, 1, 1, 0x5A}), -1, "length out of range"},
        {"count of zero", bytes({0, 3, 1, 1, 0}), -1, nullptr},
        {"count beyond the body", bytes({0, 4, 1, 1, 5, 0x5A}), -1, nullptr},
        {"count beyond the request", bytes({0, 5, 1, 1, 2, 0x5A, 0x5A}), -1, nullptr},
        {"exception without code", bytes({0, 2, 1, 0x81}), -1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawModbusPeer peer([&](const std::string& req, int) {
            return RawAnswer{req.substr(0, 4) + c.answer};
        });
        Connected dev(peer.port());
        ASSERT_TRUE(dev.ok);
        uint8_t out[2] = {0xEE, 0xEE};
        testing::internal::CaptureStderr();
        int r = mbus_cmd_read_coil_status(&dev.h, 1, 0, 8, out);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(r, c.expected);
        EXPECT_EQ(out[1], 0xEE);  // never more than was asked
        EXPECT_EQ(out[0], c.expected == 0 ? 0x5A : 0xEE);
        if (c.expected == 1) {
            EXPECT_EQ(mbus_get_exception(&dev.h), 2);
        }
        if (c.stderrText) {
            EXPECT_NE(err.find(c.stderrText), std::string::npos) << err;
        }
        ASSERT_EQ(peer.requests().size(), 1u);
        EXPECT_EQ(peer.requests()[0], bytes({0, 1, 0, 0, 0, 6, 1, 1, 0, 0, 0, 8}));  // the handle's first request
    }
}

TEST(MbusFaults, WriteEchoesMustMatch)
{
    RawModbusPeer peer([](const std::string& req, int index) {
        std::string body = req.substr(6);
        if (index == 1)
            body[5] ^= 1;  // value differs from the request's
        return RawAnswer{ModbusFrame(req, body)};
    });
    Connected dev(peer.port());
    ASSERT_TRUE(dev.ok);
    EXPECT_EQ(mbus_cmd_force_single_coil(&dev.h, 1, 16, 0xFF00), 0);
    EXPECT_EQ(mbus_cmd_force_single_coil(&dev.h, 1, 16, 0xFF00), -1);
    EXPECT_EQ(peer.requests()[0], bytes({0, 1, 0, 0, 0, 6, 1, 5, 0, 16, 0xFF, 0}));
}

TEST(MbusFaults, UnitsOutsideTheRangeSendNothing)
{
    RawModbusPeer peer([](const std::string& req, int) { return RawAnswer{ModbusFrame(req, req.substr(6))}; });
    Connected dev(peer.port());
    ASSERT_TRUE(dev.ok);
    uint8_t out[4] = {};
    uint16_t regs[2] = {};
    uint8_t count = sizeof out;
    EXPECT_EQ(mbus_cmd_read_coil_status(&dev.h, 0, 0, 8, out), -1);
    EXPECT_EQ(mbus_cmd_read_coil_status(&dev.h, 248, 0, 8, out), -1);
    EXPECT_EQ(mbus_cmd_read_holding_registers(&dev.h, 0, 0, 1, regs), -1);
    EXPECT_EQ(mbus_cmd_diagnostics(&dev.h, 0, 0, regs), -1);
    EXPECT_EQ(mbus_cmd_report_slave_id(&dev.h, 0, &count, out), -1);
    EXPECT_EQ(mbus_cmd_force_single_coil(&dev.h, 248, 0, 0), -1);
    EXPECT_EQ(mbus_cmd_preset_multiple_registers(&dev.h, 1, 0, 124, regs), -1);  // beyond one frame
    EXPECT_EQ(mbus_cmd_force_multiple_coils(&dev.h, 1, 0, 0, out), -1);
    EXPECT_TRUE(peer.requests().empty());
    // Writes may broadcast to unit 0; this device echoes.
    EXPECT_EQ(mbus_cmd_force_single_coil(&dev.h, 0, 3, 0xFF00), 0);
    EXPECT_EQ(peer.requests().size(), 1u);
}

TEST(MbusFaults, SilentPeerTimesOutAndClosedPeerFailsAtOnce)
{
    RawModbusPeer silent([](const std::string&, int) { return RawAnswer{}; });
    Connected dev(silent.port(), 1);
    ASSERT_TRUE(dev.ok);
    uint8_t out[1];
    auto t0 = std::chrono::steady_clock::now();
    testing::internal::CaptureStderr();
    EXPECT_EQ(mbus_cmd_read_coil_status(&dev.h, 1, 0, 8, out), -1);
    std::string err = testing::internal::GetCapturedStderr();
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_GE(secs, 0.9);
    EXPECT_LT(secs, 5.0);  // the default time-out would be 10 s
    EXPECT_NE(err.find("can't read response header"), std::string::npos) << err;

    RawModbusPeer closing([](const std::string&, int) { return RawAnswer{"", 0, true}; });
    Connected dev2(closing.port(), 30);
    ASSERT_TRUE(dev2.ok);
    t0 = std::chrono::steady_clock::now();
    testing::internal::CaptureStderr();
    EXPECT_EQ(mbus_cmd_read_coil_status(&dev2.h, 1, 0, 8, out), -1);
    testing::internal::GetCapturedStderr();
    secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(secs, 10.0);  // not the 30 s time-out
}

// The time-out bounds the whole answer from the first wait on, not only each wait: an answer that
// trickles in a byte at a time, every byte well within the time-out, fails once the time-out has
// passed since the request went out; one that is complete in time is taken.
TEST(MbusFaults, TricklingAnswerIsBoundedByTheTimeout)
{
    struct Case {
        int gapMs;
        uint32_t timeout;
        int expected;
        double minSecs, maxSecs;
    } cases[] = {
        {40, 10, 0, 0.36, 10.0},  // 10 bytes in 0.36 s: within the 10 s bound
        {900, 1, -1, 0.9, 5.0},   // 10 bytes would take 8.1 s
        {1500, 1, -1, 0.9, 5.0},  // header incomplete when the bound comes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gapMs);
        RawModbusPeer peer([&c](const std::string& req, int) {
            return RawAnswer{ModbusFrame(req, bytes({1, 1, 1, 0x5a})), 0, false, c.gapMs};
        });
        Connected dev(peer.port(), c.timeout);
        ASSERT_TRUE(dev.ok);
        uint8_t out[1] = {};
        auto t0 = std::chrono::steady_clock::now();
        testing::internal::CaptureStderr();
        EXPECT_EQ(mbus_cmd_read_coil_status(&dev.h, 1, 0, 8, out), c.expected);
        std::string err = testing::internal::GetCapturedStderr();
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_GE(secs, c.minSecs);
        EXPECT_LT(secs, c.maxSecs);
        if (c.expected == 0) {
            EXPECT_EQ(out[0], 0x5a);
        } else {
            EXPECT_NE(err.find("can't read response"), std::string::npos) << err;
        }
    }
}

// A reader that comes late to its deadline still takes what has arrived by then, and only that.
TEST(MbusFaults, BytesThatArrivedBeforeTheDeadlineAreTaken)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    ASSERT_EQ(write(pair[1], "abcdef", 6), 6);
    uint8_t buf[12] = {};
    auto passed = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(mbus_sock_read_by(pair[0], buf, 6, 30, passed), 6);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 6), "abcdef");
    ASSERT_EQ(write(pair[1], "gh", 2), 2);
    EXPECT_EQ(mbus_sock_read_by(pair[0], buf, 12, 30, passed), 2);  // no wait for the rest
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 10.0);  // not 30 s
    close(pair[0]);
    close(pair[1]);
}

// A caller may set the drain flag itself: the next request goes over a new connection, on which
// nothing the device sent before can wait.
TEST(MbusFaults, DrainFlagStartsTheNextRequestOnANewConnection)
{
    hxtest::NamingDevice device({});
    Connected dev(device.port(), 1);
    ASSERT_TRUE(dev.ok);
    uint8_t bits[2] = {};
    EXPECT_EQ(mbus_cmd_read_coil_status(&dev.h, 1, 0, 16, bits), 0);
    dev.h.drain = 1;
    EXPECT_EQ(mbus_cmd_read_coil_status(&dev.h, 1, 0, 16, bits), 0);
    EXPECT_EQ(hxtest::NamedRequest(bits, 2, 0), 1);
    EXPECT_EQ(dev.h.drain, 0);
    EXPECT_EQ(device.peer().connections(), 2);
}

// A device that ended the connection after its answer: the next request does not go out on it
// only to fail, it goes over a new one.
TEST(MbusFaults, ConnectionEndedByTheDeviceIsReplacedBeforeTheNextRequest)
{
    RawModbusPeer peer([](const std::string& req, int index) {
        return RawAnswer{ModbusFrame(req, bytes({1, 1, 1, index})), 0, index == 0};
    });
    Connected dev(peer.port(), 1);
    ASSERT_TRUE(dev.ok);
    uint8_t out[1] = {};
    EXPECT_EQ(mbus_cmd_read_coil_status(&dev.h, 1, 0, 8, out), 0);
    pollfd ended{dev.h.socket, POLLIN, 0};
    ASSERT_EQ(poll(&ended, 1, 60000), 1);  // the answer is taken: what is readable is the end
    EXPECT_EQ(mbus_cmd_read_coil_status(&dev.h, 1, 0, 8, out), 0);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(peer.connections(), 2);
}

// Answers that carry another request's transaction id are passed over, for as long as the
// time-out allows.
TEST(MbusFaults, AnswersToOtherTransactionsArePassedOver)
{
    auto stranger = [](const std::string& req, int data) {
        std::string other = req;
        other[0] = static_cast<char>(other[0] ^ 0x40);
        return ModbusFrame(other, bytes({1, 1, 1, data}));
    };
    RawModbusPeer mixed([&](const std::string& req, int) {
        return RawAnswer{stranger(req, 0x11) + stranger(req, 0x22) + ModbusFrame(req, bytes({1, 1, 1, 0x33}))};
    });
    Connected dev(mixed.port(), 1);
    ASSERT_TRUE(dev.ok);
    uint8_t out[1] = {};
    EXPECT_EQ(mbus_cmd_read_coil_status(&dev.h, 1, 0, 8, out), 0);
    EXPECT_EQ(out[0], 0x33);

    RawModbusPeer strangers([&](const std::string& req, int) { return RawAnswer{stranger(req, 0x44)}; });
    Connected dev2(strangers.port(), 1);
    ASSERT_TRUE(dev2.ok);
    out[0] = 0;
    testing::internal::CaptureStderr();
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(mbus_cmd_read_coil_status(&dev2.h, 1, 0, 8, out), -1);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_GE(secs, 0.9);
    EXPECT_LT(secs, 5.0);
    EXPECT_NE(err.find("can't read response header"), std::string::npos) << err;
    EXPECT_EQ(out[0], 0);
}

// A read answer must bring the byte count its quantity asks for: fewer bytes would leave part of
// the caller's output as it was, more would run past it.
TEST(MbusFaults, ReadAnswersMustCarryTheCountAsked)
{
    struct Case {
        const char* name;
        bool registers;
        std::string answer;  // the PDU
    } cases[] = {
        {"16 coils, one byte", false, bytes({1, 1, 1, 0x5A})},
        {"16 coils, three bytes", false, bytes({1, 1, 3, 0x5A, 0x5A, 0x5A})},
        {"2 registers, one", true, bytes({1, 3, 2, 0x12, 0x34})},
        {"2 registers, three", true, bytes({1, 3, 6, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC})},
        {"2 registers, an odd count", true, bytes({1, 3, 3, 0x12, 0x34, 0x56})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawModbusPeer peer([&](const std::string& req, int) { return RawAnswer{ModbusFrame(req, c.answer)}; });
        Connected dev(peer.port());
        ASSERT_TRUE(dev.ok);
        uint8_t coils[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        uint16_t regs[3] = {0xEEEE, 0xEEEE, 0xEEEE};
        testing::internal::CaptureStderr();
        int r = c.registers ? mbus_cmd_read_holding_registers(&dev.h, 1, 0, 2, regs)
                            : mbus_cmd_read_coil_status(&dev.h, 1, 0, 16, coils);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(r, -1);
        EXPECT_NE(err.find(c.registers ? "libmbus: mbus_cmd_read_holding_registers(): response byte count out of range"
                                       : "libmbus: mbus_cmd_read_coil_status(): response byte count out of range"),
                  std::string::npos)
            << err;
        EXPECT_EQ(coils[0], 0xEE);
        EXPECT_EQ(coils[1], 0xEE);
        EXPECT_EQ(regs[0], 0xEEEE);
        EXPECT_EQ(regs[1], 0xEEEE);
        EXPECT_EQ(dev.h.drain, 1);  // as after any failed exchange
    }
}

// The new connection a request makes after a failure is bounded by the handle's time-out: a
// device that has gone away (its connection attempts go unanswered) must not hold the caller for
// as long as the system keeps trying.
TEST(MbusFaults, ConnectWithinGivesUpAfterItsTimeout)
{
    int full = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(bind(full, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(full, 0), 0);  // never accepts: once its queue holds one, connections go unanswered
    ASSERT_EQ(getsockname(full, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    uint16_t port = ntohs(addr.sin_port);
    testing::internal::CaptureStderr();
    std::vector<int> queued;
    double secs = 0;
    for (int i = 0; i < 4 && secs == 0; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        int sock = mbus_sock_connect_within("127.0.0.1", port, 1);
        if (sock >= 0)
            queued.push_back(sock);
        else
            secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_GE(secs, 0.9);
    EXPECT_LT(secs, 5.0);
    EXPECT_NE(err.find("connect(): unable to connect to specified address"), std::string::npos) << err;
    for (int sock : queued)
        close(sock);
    close(full);
}

// Before a request, what waits already is thrown away without waiting for more; a connection the
// device has ended, or one on which it keeps sending, is reported for replacing.
TEST(MbusFaults, DiscardTakesWhatWaitsAndNoMore)
{
    struct Case {
        const char* name;
        size_t waiting;
        bool ended;
        int expected;
    } cases[] = {
        {"nothing", 0, false, 0},
        {"a stale answer", 11, false, 0},
        {"more than any answer, still within bounds", 5000, false, 0},
        {"a device that keeps sending", 100 * 1024, false, -1},
        {"an ended connection", 11, true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair), 0);
        std::string junk(c.waiting, 'x');
        ASSERT_EQ(send(pair[1], junk.data(), junk.size(), 0), static_cast<ssize_t>(junk.size()));
        if (c.ended)
            shutdown(pair[1], SHUT_WR);
        EXPECT_EQ(mbus_sock_discard(pair[0]), c.expected);
        if (c.expected == 0) {
            char left;
            EXPECT_EQ(recv(pair[0], &left, 1, MSG_DONTWAIT), -1);  // nothing left
        }
        close(pair[0]);
        close(pair[1]);
    }
}

TEST(MbusFaults, InvalidHandlesAreRefused)
{
    mbus h{};
    mbus_init(&h);
    h.magic = 0x1EAD;
    uint8_t out[4] = {};
    uint16_t regs[2] = {};
    uint8_t count = 4;
    EXPECT_EQ(mbus_connect(&h, "127.0.0.1", 502, 0), -1);
    EXPECT_EQ(mbus_reconnect(&h), -1);
    EXPECT_EQ(mbus_close(&h), -1);
    EXPECT_EQ(mbus_is_connected(&h), -1);
    EXPECT_EQ(static_cast<uint32_t>(mbus_is_connected(nullptr)), 0xFFFFFFFFu);
    EXPECT_EQ(mbus_get_exception(&h), 255);
    EXPECT_EQ(mbus_cmd_read_coil_status(&h, 1, 0, 8, out), -1);
    EXPECT_EQ(mbus_cmd_read_holding_registers(&h, 1, 0, 1, regs), -1);
    EXPECT_EQ(mbus_cmd_force_single_coil(&h, 1, 0, 0), -1);
    EXPECT_EQ(mbus_cmd_preset_single_register(&h, 1, 0, 0), -1);
    EXPECT_EQ(mbus_cmd_diagnostics(&h, 1, 0, regs), -1);
    EXPECT_EQ(mbus_cmd_force_multiple_coils(&h, 1, 0, 8, out), -1);
    EXPECT_EQ(mbus_cmd_preset_multiple_registers(&h, 1, 0, 1, regs), -1);
    EXPECT_EQ(mbus_cmd_report_slave_id(&h, 1, &count, out), -1);

    // A handle that never connected has no socket to reconnect or to talk on.
    mbus_init(&h);
    EXPECT_EQ(mbus_reconnect(&h), -1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(mbus_cmd_read_coil_status(&h, 1, 0, 8, out), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("can't write request"), std::string::npos);
    EXPECT_EQ(mbus_close(&h), 0);
}

TEST(MbusFaults, ConnectToAClosedPortFails)
{
    int port = hxtest::FreePort();
    mbus h{};
    mbus_init(&h);
    testing::internal::CaptureStderr();
    EXPECT_EQ(mbus_connect(&h, "127.0.0.1", static_cast<uint16_t>(port), 0), -1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("libmbus: connect(): unable to connect to specified address (file "), std::string::npos)
        << err;
    EXPECT_EQ(mbus_is_connected(&h), 0);
    EXPECT_EQ(h.port, port);
}

TEST(MbusFaults, VersionBanner)
{
    std::string v = mbus_version();
    EXPECT_EQ(v.rfind("\n libmbus version 0.1.1\n", 0), 0u);
    EXPECT_EQ(v.back(), '\n');
}

}  // namespace
