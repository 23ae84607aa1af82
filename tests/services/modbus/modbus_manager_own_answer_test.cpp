// The device manager stores only the answers to its own requests. A device whose answers name
// their requests misbehaves on one request of four polls (16 inputs, 16 outputs) and an output
// switched between the third and the fourth; every poll stores the bits of its own requests, a
// poll whose input read failed keeps the inputs it had and says so, and the output is switched.
#include <gtest/gtest.h>
#include <halvexa/modbus_manager.h>

#include <cstring>
#include <string>

#include "peers/modbus_naming_device.h"
#include "support/test_support.h"

using hxtest::Fault;
using hxtest::NamingDevice;
using QNTR::KP9020::ModbusManager;
using QNTR::KP9020::ptModbusDeviceInfo;

namespace {

struct Row {
    const char* name;
    int faultAt;      // requests: polls 0..2 are 0..5 (inputs, then outputs), SetDO 6, poll 3 is 7..8
    Fault fault;
    int failingPoll;  // the poll whose input read fails, or -1
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// The input answer trickles 700 ms a byte: 7 s against the poll's 2 s.
constexpr int kTrickleMs = 700;

const Row kRows[] = {
    {"LateInputAnswer", 2, Fault::Late, 1},
    {"LateInputException", 2, Fault::LateException, 1},
    {"ExtraInputAnswerAfterTheOutputRequest", 3, Fault::RepeatBeforeNext, -1},
    {"ExtraOutputAnswerWaitingBeforeSetDO", 5, Fault::RepeatAfter, -1},
    {"TrickledInputAnswer", 2, Fault::Trickle, 1},
    {"ShortInputByteCount", 2, Fault::ShortCount, 1},
};

class ManagerOwnAnswer : public ::testing::TestWithParam<Row> {};

TEST_P(ManagerOwnAnswer, EveryPollStoresItsOwnBits)
{
    const Row& row = GetParam();
    hxtest::LogCapture log;
    NamingDevice device({{row.faultAt, row.fault}}, kTrickleMs);
    ModbusManager mgr;
    ptModbusDeviceInfo* dev = nullptr;
    ASSERT_EQ(mgr.AddDevice(&dev, "127.0.0.1", device.port()), 0);
    uint8_t lastInputs[2] = {};
    auto poll = [&](int n) {
        SCOPED_TRACE(n);
        int connected = -1;
        ASSERT_EQ(mgr.PollingStatus(dev, &connected, 16, 16), 0);
        EXPECT_EQ(connected, n == row.failingPoll ? 0 : 1);
        uint8_t di[2] = {}, dout[2] = {};
        ASSERT_EQ(mgr.GetDIStatus(dev, di, 2), 0);
        ASSERT_EQ(mgr.GetDOStatus(dev, dout, 2), 0);
        if (n == row.failingPoll) {
            EXPECT_EQ(std::memcmp(di, lastInputs, 2), 0) << "inputs " << int(di[0]) << " " << int(di[1]);
        } else {
            EXPECT_EQ(hxtest::NamedRequest(di, 2, 0), device.lastReadFrom(0)) << "inputs " << int(di[0]);
        }
        EXPECT_EQ(hxtest::NamedRequest(dout, 2, 16), device.lastReadFrom(16)) << "outputs " << int(dout[0]);
        std::memcpy(lastInputs, di, 2);
    };
    testing::internal::CaptureStderr();
    poll(0);
    poll(1);
    poll(2);
    EXPECT_EQ(mgr.SetDO(dev, 1, true), 0);
    std::string setDO = device.peer().requests().back();
    EXPECT_EQ(setDO.substr(6), std::string("\x01\x05\x00\x10\xff\x00", 6));  // coil 16 on
    poll(3);
    testing::internal::GetCapturedStderr();
    size_t failures = row.failingPoll < 0 ? 0 : 1;
    EXPECT_EQ(log.host.Count("retrieving DI: mbus_cmd_read_coil_status failed: FFFFFFFF"), failures);
    EXPECT_EQ(log.host.Count("retrieving DO: mbus_cmd_read_coil_status failed: FFFFFFFF"), 0u);
    EXPECT_EQ(mgr.RemoveDevice(&dev), 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, ManagerOwnAnswer, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
