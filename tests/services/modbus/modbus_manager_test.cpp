// The Modbus device manager against a libmodbus server and against misbehaving devices.
#include <gtest/gtest.h>
#include <halvexa/modbus_manager.h>
#include <halvexa/result.h>
#include <modbus.h>

#include <chrono>
#include <string>
#include <thread>

#include "peers/modbus_peer.h"
#include "peers/modbus_raw_peer.h"
#include "support/test_support.h"

using QNTR::KP9020::ModbusManager;
using QNTR::KP9020::ptModbusDeviceInfo;

namespace {

// Building the string byte by byte keeps zero bytes, at which a string made from a plain literal
// would end. Taking ints lets callers write values such as 0x81 without a cast.
std::string bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list)
        s.push_back(static_cast<char>(b));
    return s;
}

// A coil-read answer carrying the given bit bytes.
std::string coilAnswer(const std::string& req, const std::string& bits)
{
    // Unit 1, function 1, then the byte count and the bits. The count follows the length of bits,
    // not the request, so a test can send a well-formed answer that is longer than what was asked
    // for.
    return hxtest::ModbusFrame(req, bytes({1, 1, static_cast<int>(bits.size())}) + bits);
}

// The steady clock is used so that a change of the system time during a test cannot disturb the
// time limits.
double secondsSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Unlike the suite-wide server of the libmbus tests, the server here is made anew for each test,
// so no coil state carries over.
class ManagerOnServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oracle = modbus_new_tcp("127.0.0.1", m_peer.port());
        ASSERT_EQ(modbus_connect(m_oracle), 0);
    }
    void TearDown() override
    {
        modbus_close(m_oracle);
        modbus_free(m_oracle);
    }
    // Declared first, so it is in place before the server starts and is destroyed after it.
    hxtest::LogCapture m_log;
    hxtest::ModbusPeer m_peer;
    modbus_t* m_oracle = nullptr;
};

TEST_F(ManagerOnServer, PollReadsInputsAndOutputsAndSetDOSwitchesCoil16)
{
    // Inputs: coils 0..15; outputs: coils 16..31.
    uint8_t bits[32] = {};
    // Coils 0 and 2 give 1 + 4 = 0x05 and coil 15 gives 0x80 in the second input byte. Among the
    // outputs, coil 17 gives 0x02 and coil 24 gives 0x01 in the second byte.
    bits[0] = bits[2] = bits[15] = 1;
    bits[16 + 1] = bits[16 + 8] = 1;
    ASSERT_EQ(modbus_write_bits(m_oracle, 0, 32, bits), 32);

    ModbusManager mgr;
    ptModbusDeviceInfo* dev = nullptr;
    ASSERT_EQ(mgr.AddDevice(&dev, "127.0.0.1", m_peer.port()), 0);
    ASSERT_NE(dev, nullptr);
    int connected = -1;
    ASSERT_EQ(mgr.PollingStatus(dev, &connected, 16, 16), 0);
    EXPECT_EQ(connected, 1);
    uint8_t di[2] = {}, dout[2] = {};
    ASSERT_EQ(mgr.GetDIStatus(dev, di, 2), 0);
    ASSERT_EQ(mgr.GetDOStatus(dev, dout, 2), 0);
    EXPECT_EQ(di[0], 0x05);
    EXPECT_EQ(di[1], 0x80);
    EXPECT_EQ(dout[0], 0x02);
    EXPECT_EQ(dout[1], 0x01);

    // Outputs are numbered from 1 and start at coil 16, so output n is coil 15 + n: output 1 is
    // coil 16 and output 9 is coil 24.
    ASSERT_EQ(mgr.SetDO(dev, 1, true), 0);
    uint8_t coil16 = 0;
    ASSERT_EQ(modbus_read_bits(m_oracle, 16, 1, &coil16), 1);
    EXPECT_EQ(coil16, 1);
    // A fresh poll fetches the switched output: bit 0 joins the 0x02 from before, giving 0x03.
    ASSERT_EQ(mgr.PollingStatus(dev, &connected, 16, 16), 0);
    ASSERT_EQ(mgr.GetDOStatus(dev, dout, 1), 0);
    EXPECT_EQ(dout[0], 0x03);
    // Coil 24 was set at the start, so reading 0 afterwards proves that the write arrived. The
    // variable coil16 is reused to hold it.
    ASSERT_EQ(mgr.SetDO(dev, 9, false), 0);
    ASSERT_EQ(modbus_read_bits(m_oracle, 24, 1, &coil16), 1);
    EXPECT_EQ(coil16, 0);

    EXPECT_EQ(mgr.RemoveDevice(&dev), 0);
    // A run without failures must log nothing.
    EXPECT_EQ(m_log.host.written.size(), 0u);
}

TEST_F(ManagerOnServer, RemovedDeviceIsRefusedEverywhere)
{
    ModbusManager mgr;
    ptModbusDeviceInfo* dev = nullptr;
    ASSERT_EQ(mgr.AddDevice(&dev, "127.0.0.1", m_peer.port()), 0);
    ptModbusDeviceInfo* stale = dev;
    EXPECT_EQ(mgr.RemoveDevice(&dev), 0);
    EXPECT_EQ(dev, stale);  // the caller's variable is left as it was
    // The pointer is not null but no longer known, which gives -1; a null pointer gives
    // HX_E_INVALIDARG instead.
    EXPECT_EQ(mgr.RemoveDevice(&dev), -1);
    int connected = 0;
    uint8_t buf[4];
    EXPECT_EQ(mgr.PollingStatus(stale, &connected, 8, 8), -1);
    EXPECT_EQ(mgr.GetDIStatus(stale, buf, 1), -1);
    EXPECT_EQ(mgr.GetDOStatus(stale, buf, 1), -1);
    EXPECT_EQ(mgr.SetDO(stale, 1, true), -1);
    // One entry for each refusal so far: the second RemoveDevice, the poll, both status calls and
    // SetDO.
    EXPECT_EQ(m_log.host.Count("No this device info in stl map."), 5u);

    // A handle of another manager is not this one's either.
    ModbusManager other;
    // This handle points to a live, connected device, so the refusal shows that a manager goes by
    // its own list and not by whether the pointer is usable.
    ptModbusDeviceInfo* foreign = nullptr;
    ASSERT_EQ(other.AddDevice(&foreign, "127.0.0.1", m_peer.port()), 0);
    EXPECT_EQ(mgr.SetDO(foreign, 1, true), -1);
}

TEST_F(ManagerOnServer, CopiesShareTheDevices)
{
    ptModbusDeviceInfo* dev = nullptr;
    auto* first = new ModbusManager;
    ASSERT_EQ(first->AddDevice(&dev, "127.0.0.1", m_peer.port()), 0);
    // Both ways of copying are covered, the copy constructor and the assignment over a manager
    // that already exists.
    ModbusManager copy(*first);
    ModbusManager assigned;
    assigned = copy;
    // Deleting the manager that added the device must not close it while copies remain; the poll
    // through the copy checks this.
    delete first;
    int connected = 0;
    EXPECT_EQ(copy.PollingStatus(dev, &connected, 8, 8), 0);
    EXPECT_EQ(connected, 1);
    EXPECT_EQ(assigned.RemoveDevice(&dev), 0);
    // The removal through the other copy counts here too, since both look at the same set of
    // devices.
    EXPECT_EQ(copy.RemoveDevice(&dev), -1);
}

TEST(ModbusManager, ArgumentsOutsideTheLimitsAreRefused)
{
    // This device would answer any coil read properly, so a call that slipped past the argument
    // checks would show up among its requests.
    hxtest::RawModbusPeer peer([](const std::string& req, int) { return hxtest::RawAnswer{coilAnswer(req, "\x0f")}; });
    ModbusManager mgr;
    ptModbusDeviceInfo* dev = nullptr;
    EXPECT_EQ(mgr.AddDevice(nullptr, "127.0.0.1", peer.port()), HX_E_INVALIDARG);
    EXPECT_EQ(mgr.AddDevice(&dev, nullptr, peer.port()), HX_E_INVALIDARG);
    EXPECT_EQ(mgr.AddDevice(&dev, "127.0.0.1", 0), HX_E_INVALIDARG);
    // Cut to 16 bits, this number is the peer's real port. The range must therefore be checked
    // before the port is narrowed, or the call would connect and succeed.
    EXPECT_EQ(mgr.AddDevice(&dev, "127.0.0.1", 65536 + peer.port()), HX_E_INVALIDARG);
    EXPECT_EQ(dev, nullptr);
    ASSERT_EQ(mgr.AddDevice(&dev, "127.0.0.1", peer.port()), 0);
    // Two different cases follow: no variable at all, and a variable that holds null.
    ptModbusDeviceInfo* none = nullptr;
    EXPECT_EQ(mgr.RemoveDevice(nullptr), HX_E_INVALIDARG);
    EXPECT_EQ(mgr.RemoveDevice(&none), HX_E_INVALIDARG);

    int connected = 0;
    uint8_t buf[8] = {};
    EXPECT_EQ(mgr.PollingStatus(nullptr, &connected, 8, 8), HX_E_INVALIDARG);
    // Inputs and outputs are each limited to 32 bits, which matches the four bytes that the status
    // calls can return; 33 bits and 5 bytes are the first values beyond.
    EXPECT_EQ(mgr.PollingStatus(dev, &connected, 33, 8), HX_E_INVALIDARG);
    EXPECT_EQ(mgr.PollingStatus(dev, &connected, 8, 33), HX_E_INVALIDARG);
    EXPECT_EQ(mgr.PollingStatus(dev, &connected, -1, 8), HX_E_INVALIDARG);
    EXPECT_EQ(mgr.GetDIStatus(dev, buf, 0), HX_E_INVALIDARG);
    EXPECT_EQ(mgr.GetDIStatus(dev, buf, 5), HX_E_INVALIDARG);
    EXPECT_EQ(mgr.GetDOStatus(dev, nullptr, 1), HX_E_INVALIDARG);
    EXPECT_EQ(mgr.GetDOStatus(nullptr, buf, 1), HX_E_INVALIDARG);
    // Output numbers start at 1, so 0 would mean coil 15, which is an input.
    EXPECT_EQ(mgr.SetDO(dev, 0, true), HX_E_INVALIDARG);
    EXPECT_EQ(mgr.SetDO(nullptr, 1, true), HX_E_INVALIDARG);
    // The device is connected by now, so an empty list shows that the calls were refused before
    // anything was sent.
    EXPECT_TRUE(peer.requests().empty());
    EXPECT_EQ(buf[4], 0);
}

TEST(ModbusManager, UnreachableDeviceLeavesNothing)
{
    hxtest::LogCapture log;
    ModbusManager mgr;
    ptModbusDeviceInfo* dev = nullptr;
    // Nothing listens on this port, so the connection attempt itself fails.
    int port = hxtest::FreePort();
    testing::internal::CaptureStderr();
    EXPECT_EQ(mgr.AddDevice(&dev, "127.0.0.1", port), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(dev, nullptr);
    EXPECT_EQ(log.host.Count("mbus_connect fail: ip(127.0.0.1), port(" + std::to_string(port) + ")"), 1u);
    for (const auto& f : log.host.filtered)
        EXPECT_EQ(f.file, "ModbusManager_Impl");
}

TEST(ModbusManager, ExceptionAnswersKeepTheLastBits)
{
    // Each poll sends two requests, inputs first, so indexes 0 and 1 belong to the first poll and
    // get 0x5a and 0xa5. The second poll gets exceptions for both reads, marked by the high bit in
    // function code 0x81.
    hxtest::RawModbusPeer peer([](const std::string& req, int index) {
        if (index >= 2)  // illegal data address
            return hxtest::RawAnswer{hxtest::ModbusFrame(req, bytes({1, 0x81, 2}))};
        return hxtest::RawAnswer{coilAnswer(req, index == 0 ? "\x5a" : "\xa5")};
    });
    ModbusManager mgr;
    ptModbusDeviceInfo* dev = nullptr;
    ASSERT_EQ(mgr.AddDevice(&dev, "127.0.0.1", peer.port()), 0);
    int connected = 0;
    uint8_t di = 0, dout = 0;
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(mgr.PollingStatus(dev, &connected, 8, 8), 0);
        // An exception is still an answer, so the device counts as connected in the second pass as
        // well, and the bits of the first pass stay readable.
        EXPECT_EQ(connected, 1);
        ASSERT_EQ(mgr.GetDIStatus(dev, &di, 1), 0);
        ASSERT_EQ(mgr.GetDOStatus(dev, &dout, 1), 0);
        EXPECT_EQ(di, 0x5a);
        EXPECT_EQ(dout, 0xa5);
    }
    auto reqs = peer.requests();
    ASSERT_EQ(reqs.size(), 4u);
    // The two reads of a poll differ in the transaction number, 1 and then 2, and in the first
    // coil, 0 for inputs and 16 for outputs.
    EXPECT_EQ(reqs[0], bytes({0, 1, 0, 0, 0, 6, 1, 1, 0, 0, 0, 8}));
    EXPECT_EQ(reqs[1], bytes({0, 2, 0, 0, 0, 6, 1, 1, 0, 16, 0, 8}));
}

TEST(ModbusManager, FailedReadsMarkDisconnectedUntilAPollSucceeds)
{
    // The inputs are never answered; the outputs are, but with more bytes than asked. The late
    // nothing and the oversized answer leave the last bits as they were.
    hxtest::LogCapture log;
    // Request 0 gets silence and request 1 gets six bytes where eight coils need one. From request
    // 2 on the answers are good, so the second poll can recover.
    hxtest::RawModbusPeer peer([](const std::string& req, int index) {
        if (index == 0)
            return hxtest::RawAnswer{};
        if (index == 1)
            return hxtest::RawAnswer{coilAnswer(req, bytes({1, 2, 3, 4, 5, 6}))};
        return hxtest::RawAnswer{coilAnswer(req, bytes({0x0f}))};
    });
    ModbusManager mgr;
    ptModbusDeviceInfo* dev = nullptr;
    ASSERT_EQ(mgr.AddDevice(&dev, "127.0.0.1", peer.port()), 0);
    int connected = -1;
    auto t0 = std::chrono::steady_clock::now();
    testing::internal::CaptureStderr();
    // The return value is 0 although both reads fail: it covers the arguments and the handle,
    // while the state of the device comes back through connected.
    ASSERT_EQ(mgr.PollingStatus(dev, &connected, 8, 8), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_LT(secondsSince(t0), 10.0);  // 2 s for the inputs, the outputs at once on a new connection
    EXPECT_EQ(connected, 0);
    EXPECT_EQ(log.host.Count("retrieving DI: mbus_cmd_read_coil_status failed: FFFFFFFF"), 1u);
    EXPECT_EQ(log.host.Count("retrieving DO: mbus_cmd_read_coil_status failed: FFFFFFFF"), 1u);
    // The nines show that the call really writes all four bytes, and the zeros that nothing from
    // the failed poll was stored.
    uint8_t di[4] = {9, 9, 9, 9};
    ASSERT_EQ(mgr.GetDIStatus(dev, di, 4), 0);
    EXPECT_EQ(di[0], 0);
    EXPECT_EQ(di[3], 0);

    // SetDO relies on the result of the last poll and does not try to reconnect.
    EXPECT_EQ(mgr.SetDO(dev, 1, true), -1);
    EXPECT_EQ(log.host.Count("SetDO fail: Modbus is disconnect"), 1u);
    EXPECT_EQ(peer.requests().size(), 2u);  // refused without traffic

    // A poll does try again while the device is marked disconnected, and this is what brings it
    // back.
    ASSERT_EQ(mgr.PollingStatus(dev, &connected, 8, 8), 0);
    EXPECT_EQ(connected, 1);
    ASSERT_EQ(mgr.GetDIStatus(dev, di, 1), 0);
    EXPECT_EQ(di[0], 0x0f);
}

// A device that trickles its answers a byte every 1.5 s, each byte within the 2 s wait of a poll,
// fails the poll after 2 s per read (about 4 s in all) instead of holding it, and the manager's
// lock, for the 15 s that each answer would take; a poll of another device meanwhile waits no
// longer than that poll (the mutex is not fair: the slow poll may take it again for its second
// read). The slow poll reports its own failure, whatever the other poll did meanwhile.
TEST(ModbusManager, TricklingDeviceDoesNotHoldTheManager)
{
    constexpr double kBound = 15.0;  // generous, and still half of 30 s
    hxtest::LogCapture log;
    hxtest::RawModbusPeer slow([](const std::string& req, int) {
        // The answer has 11 bytes, so it has ten gaps of 1.5 s, or 15 s. A limit that restarted
        // with each byte would never expire, so the 2 s must cover the whole answer.
        return hxtest::RawAnswer{coilAnswer(req, bytes({0x12, 0x34})), 0, false, 1500};
    });
    hxtest::RawModbusPeer quick([](const std::string& req, int) {
        return hxtest::RawAnswer{coilAnswer(req, bytes({0x0f, 0xf0}))};
    });
    ModbusManager mgr;
    ptModbusDeviceInfo* slowDev = nullptr;
    ptModbusDeviceInfo* quickDev = nullptr;
    ASSERT_EQ(mgr.AddDevice(&slowDev, "127.0.0.1", slow.port()), 0);
    ASSERT_EQ(mgr.AddDevice(&quickDev, "127.0.0.1", quick.port()), 0);
    testing::internal::CaptureStderr();
    auto t0 = std::chrono::steady_clock::now();
    int slowConnected = -1;
    double slowSecs = 0;
    // The thread writes slowConnected and slowSecs by reference, so they may be read only after
    // the join.
    std::thread slowPoll([&] {
        EXPECT_EQ(mgr.PollingStatus(slowDev, &slowConnected, 16, 16), 0);
        slowSecs = secondsSince(t0);
    });
    // This has to be an EXPECT: an ASSERT would return while the thread is still joinable, and
    // destroying such a thread ends the whole program.
    EXPECT_TRUE(slow.waitForRequests(1));  // the slow poll holds the lock now
    int quickConnected = -1;
    auto t1 = std::chrono::steady_clock::now();
    EXPECT_EQ(mgr.PollingStatus(quickDev, &quickConnected, 16, 16), 0);
    double quickSecs = secondsSince(t1);
    slowPoll.join();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(quickConnected, 1);
    EXPECT_LT(quickSecs, kBound);
    EXPECT_EQ(slowConnected, 0);
    EXPECT_LT(slowSecs, kBound);
    // Exactly one failed input read and one failed output read are logged, both from the slow
    // device; the quick one adds none.
    EXPECT_EQ(log.host.Count("retrieving DI: mbus_cmd_read_coil_status failed: FFFFFFFF"), 1u);
    EXPECT_EQ(log.host.Count("retrieving DO: mbus_cmd_read_coil_status failed: FFFFFFFF"), 1u);
    uint8_t di[2] = {9, 9};
    ASSERT_EQ(mgr.GetDIStatus(quickDev, di, 2), 0);
    EXPECT_EQ(di[0], 0x0f);
    EXPECT_EQ(mgr.RemoveDevice(&slowDev), 0);
    EXPECT_EQ(mgr.RemoveDevice(&quickDev), 0);
}

TEST(ModbusManager, ClosedConnectionFailsPollAndSetDO)
{
    hxtest::LogCapture log;
    // The device sends no bytes and closes the connection on every request.
    hxtest::RawModbusPeer peer([](const std::string&, int) { return hxtest::RawAnswer{"", 0, true}; });
    ModbusManager mgr;
    ptModbusDeviceInfo* dev = nullptr;
    ASSERT_EQ(mgr.AddDevice(&dev, "127.0.0.1", peer.port()), 0);
    int connected = -1;
    testing::internal::CaptureStderr();
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(mgr.PollingStatus(dev, &connected, 8, 8), 0);
    // Two waits that ran to their end would take 4 s, so staying under 3.5 s proves that a closed
    // connection is noticed without waiting out both reads.
    EXPECT_LT(secondsSince(t0), 3.5);  // at once: a wait would take 2 s per read
    EXPECT_EQ(connected, 0);
    testing::internal::GetCapturedStderr();
    // Removal must also work for a device whose connection is already lost.
    EXPECT_EQ(mgr.RemoveDevice(&dev), 0);
}

}  // namespace
