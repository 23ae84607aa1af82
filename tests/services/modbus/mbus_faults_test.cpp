// libmbus against devices that answer wrongly, late or not at all, and against bad handles.
#include <gtest/gtest.h>
#include <halvexa/mbus.h>

#include <chrono>
#include <cstring>
#include <string>

#include "peers/modbus_raw_peer.h"
#include "services/modbus/mbus_sock.h"
#include "support/test_support.h"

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
        EXPECT_EQ(peer.requests()[0], bytes({0, 0, 0, 0, 0, 6, 1, 1, 0, 0, 0, 8}));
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
    EXPECT_EQ(peer.requests()[0], bytes({0, 0, 0, 0, 0, 6, 1, 5, 0, 16, 0xFF, 0}));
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
    EXPECT_LT(secs, 3.0);
    EXPECT_NE(err.find("can't read response header"), std::string::npos) << err;

    RawModbusPeer closing([](const std::string&, int) { return RawAnswer{"", 0, true}; });
    Connected dev2(closing.port(), 5);
    ASSERT_TRUE(dev2.ok);
    t0 = std::chrono::steady_clock::now();
    testing::internal::CaptureStderr();
    EXPECT_EQ(mbus_cmd_read_coil_status(&dev2.h, 1, 0, 8, out), -1);
    testing::internal::GetCapturedStderr();
    secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(secs, 2.0);
}

// The time-out bounds the whole answer from the first wait on, not only each wait: an answer that
// trickles in a byte at a time, every byte well within the time-out, fails once the time-out has
// passed since the request went out; one that is complete in time is taken.
TEST(MbusFaults, TricklingAnswerIsBoundedByTheTimeout)
{
    struct Case {
        int gapMs;
        int expected;
        double minSecs, maxSecs;
    } cases[] = {
        {40, 0, 0.3, 0.95},    // 10 bytes in 0.36 s: within the 1 s bound
        {300, -1, 0.9, 1.8},   // 10 bytes would take 2.7 s
        {700, -1, 0.9, 1.8},   // header incomplete when the bound comes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gapMs);
        RawModbusPeer peer([&c](const std::string& req, int) {
            return RawAnswer{ModbusFrame(req, bytes({1, 1, 1, 0x5a})), 0, false, c.gapMs};
        });
        Connected dev(peer.port(), 1);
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
    EXPECT_EQ(mbus_sock_read_by(pair[0], buf, 6, 1, passed), 6);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 6), "abcdef");
    ASSERT_EQ(write(pair[1], "gh", 2), 2);
    EXPECT_EQ(mbus_sock_read_by(pair[0], buf, 12, 1, passed), 2);  // no wait for the rest
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 0.5);
    close(pair[0]);
    close(pair[1]);
}

TEST(MbusFaults, DrainDiscardsALateAnswer)
{
    // The first answer comes after the reader gave up; the second request must not take it.
    RawModbusPeer peer([](const std::string& req, int index) {
        std::string body = bytes({1, 1, 1, index == 0 ? 0x11 : 0x22});
        return RawAnswer{ModbusFrame(req, body), index == 0 ? 1300 : 0};
    });
    Connected dev(peer.port(), 1);
    ASSERT_TRUE(dev.ok);
    uint8_t out[1] = {};
    testing::internal::CaptureStderr();
    EXPECT_EQ(mbus_cmd_read_coil_status(&dev.h, 1, 0, 8, out), -1);
    testing::internal::GetCapturedStderr();
    dev.h.drain = 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the late answer is waiting now
    EXPECT_EQ(mbus_cmd_read_coil_status(&dev.h, 1, 0, 8, out), 0);
    EXPECT_EQ(out[0], 0x22);
    EXPECT_EQ(dev.h.drain, 0);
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
