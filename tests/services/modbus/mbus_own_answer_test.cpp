// libmbus takes only the answer to its own request. A device whose answers name their requests
// misbehaves on one of six reads (24 coils, alternately from coil 0 and from coil 16); every read
// that returns 0 must hold the bits of its own request, and the reads after the fault must succeed.
#include <gtest/gtest.h>
#include <halvexa/mbus.h>

#include <string>

#include "peers/modbus_naming_device.h"

using hxtest::Fault;
using hxtest::NamingDevice;

namespace {

constexpr int kEither = 2;  // the machine's pace decides: -1, or 0 with the read's own bits

struct Row {
    const char* name;
    int faultAt;         // the read (and request) on which the device misbehaves
    Fault fault;
    bool callerDrains;   // the caller sets the drain flag after a failure, as the device manager does
    int faulted;         // what that read returns: -1, 0 or kEither
    const char* message; // what the library prints for it, or null
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// The answer of 12 bytes trickles 120 ms a byte: 1.32 s against the handle's 1 s.
constexpr int kTrickleMs = 120;

const Row kRows[] = {
    {"LateAnswerWithDrain", 0, Fault::Late, true, -1, "can't read response header"},
    {"LateAnswerWithoutDrain", 0, Fault::Late, false, -1, "can't read response header"},
    {"LateExceptionWithDrain", 0, Fault::LateException, true, -1, "can't read response header"},
    {"ExtraFrameWaitingBeforeTheNextRequest", 0, Fault::RepeatAfter, false, 0, nullptr},
    {"ExtraFrameAfterTheNextRequest", 1, Fault::RepeatBeforeNext, false, 0, nullptr},
    {"JunkAfterAGoodAnswer", 0, Fault::JunkAfter, false, 0, nullptr},
    {"TrickleWithoutDrain", 0, Fault::Trickle, false, kEither, nullptr},
    {"ShortByteCount", 0, Fault::ShortCount, true, -1,
     "libmbus: mbus_cmd_read_coil_status(): response byte count out of range (file "},
};

class MbusOwnAnswer : public ::testing::TestWithParam<Row> {};

TEST_P(MbusOwnAnswer, EveryReadThatSucceedsHoldsItsOwnBits)
{
    const Row& row = GetParam();
    NamingDevice device({{row.faultAt, row.fault}}, kTrickleMs);
    mbus h;
    mbus_init(&h);
    h.timeout = 1;
    ASSERT_EQ(mbus_connect(&h, "127.0.0.1", static_cast<uint16_t>(device.port()), 0), 0);
    testing::internal::CaptureStderr();
    for (int read = 0; read < 6; ++read) {
        SCOPED_TRACE(read);
        uint16_t start = read % 2 ? 16 : 0;
        uint8_t bits[3] = {0xEE, 0xEE, 0xEE};
        int r = mbus_cmd_read_coil_status(&h, 1, start, 24, bits);
        int want = read == row.faultAt ? row.faulted : 0;
        if (want != kEither) {
            EXPECT_EQ(r, want);
        }
        if (r == 0) {
            EXPECT_EQ(hxtest::NamedRequest(bits, 3, start), device.lastReadFrom(start))
                << "bits " << int(bits[0]) << " " << int(bits[1]);
        } else {
            EXPECT_EQ(r, -1);
            EXPECT_EQ(bits[0], 0xEE);
            EXPECT_EQ(bits[1], 0xEE);
            EXPECT_EQ(h.drain, 1);  // the next request starts afresh, whoever set the flag
            if (row.callerDrains)
                h.drain = 1;
        }
    }
    std::string err = testing::internal::GetCapturedStderr();
    if (row.message) {
        EXPECT_NE(err.find(row.message), std::string::npos) << err;
    }
    mbus_close(&h);
}

INSTANTIATE_TEST_SUITE_P(Faults, MbusOwnAnswer, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
