// libmbus against a real Modbus TCP server (libmodbus), with libmodbus's own client as the
// independent view of what the server holds.
#include <gtest/gtest.h>
#include <halvexa/mbus.h>
#include <modbus.h>

#include <cstring>
#include <memory>

#include "peers/modbus_peer.h"

namespace {

// One server serves the whole suite, while each test gets its own library handle and its own
// libmodbus client. Coils and registers therefore keep what earlier tests wrote, so a test that
// checks values has to write them first.
class MbusServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_peer = new hxtest::ModbusPeer(); }
    static void TearDownTestSuite()
    {
        delete s_peer;
        s_peer = nullptr;
    }

    void SetUp() override
    {
        ASSERT_NE(mbus_init(&m_h), nullptr);
        ASSERT_EQ(mbus_connect(&m_h, "127.0.0.1", static_cast<uint16_t>(s_peer->port()), 0), 0);
        m_oracle = modbus_new_tcp("127.0.0.1", s_peer->port());
        ASSERT_NE(m_oracle, nullptr);
        ASSERT_EQ(modbus_connect(m_oracle), 0);
    }
    // GoogleTest calls this even when an ASSERT in SetUp gave up early, so the libmodbus context
    // may still be null here.
    void TearDown() override
    {
        mbus_close(&m_h);
        if (m_oracle) {
            modbus_close(m_oracle);
            modbus_free(m_oracle);
        }
    }

    static hxtest::ModbusPeer* s_peer;
    // The fixture owns this storage and passes its address to mbus_init; MbusHandle covers the
    // handle that the library allocates itself.
    mbus m_h{};
    modbus_t* m_oracle = nullptr;
};

hxtest::ModbusPeer* MbusServer::s_peer = nullptr;

TEST_F(MbusServer, CoilsReadBackInCoilStatusLayout)
{
    // Coils 0, 3, 9 and 17 on: bit 0 of byte 0 is the first coil asked for.
    uint8_t bits[20] = {};
    // Coils 0 and 3 give 1 + 8 = 0x09 in byte 0, coil 9 is bit 1 of byte 1, and coil 17 is bit 1
    // of byte 2.
    bits[0] = bits[3] = bits[9] = bits[17] = 1;
    ASSERT_EQ(modbus_write_bits(m_oracle, 0, 20, bits), 20);

    // Twenty coils take three bytes. The 0xEE fill shows that each byte is really written,
    // including the four unused high bits of the last one, which must come back as 0.
    uint8_t out[3] = {0xEE, 0xEE, 0xEE};
    ASSERT_EQ(mbus_cmd_read_coil_status(&m_h, 1, 0, 20, out), 0);
    EXPECT_EQ(out[0], 0x09);
    EXPECT_EQ(out[1], 0x02);
    EXPECT_EQ(out[2], 0x02);
    EXPECT_EQ(mbus_get_exception(&m_h), 0);

    // Bits count from the first coil asked for, not from a byte boundary of the server: coil 9
    // moves to bit 0, and coils 10 and 11 are off.
    uint8_t from9[1] = {};
    ASSERT_EQ(mbus_cmd_read_coil_status(&m_h, 1, 9, 3, from9), 0);
    EXPECT_EQ(from9[0], 0x01);
}

TEST_F(MbusServer, WritesReachTheServer)
{
    // Modbus encodes a single coil as 0xFF00 for on and 0x0000 for off. Writing both and reading
    // back after each shows that the second write really changes the coil.
    ASSERT_EQ(mbus_cmd_force_single_coil(&m_h, 1, 16, 0xFF00), 0);
    uint8_t bit = 0;
    ASSERT_EQ(modbus_read_bits(m_oracle, 16, 1, &bit), 1);
    EXPECT_EQ(bit, 1);
    ASSERT_EQ(mbus_cmd_force_single_coil(&m_h, 1, 16, 0x0000), 0);
    ASSERT_EQ(modbus_read_bits(m_oracle, 16, 1, &bit), 1);
    EXPECT_EQ(bit, 0);

    // Bits go out lowest first: 0xA5 fills coils 30 to 37 as 1,0,1,0,0,1,0,1, and the two low bits
    // of 0x03 fill coils 38 and 39.
    const uint8_t coils[2] = {0xA5, 0x03};  // 10 coils from 30
    ASSERT_EQ(mbus_cmd_force_multiple_coils(&m_h, 1, 30, 10, coils), 0);
    uint8_t seen[10] = {};
    ASSERT_EQ(modbus_read_bits(m_oracle, 30, 10, seen), 10);
    const uint8_t want[10] = {1, 0, 1, 0, 0, 1, 0, 1, 1, 1};
    EXPECT_EQ(std::memcmp(seen, want, sizeof want), 0);

    ASSERT_EQ(mbus_cmd_preset_single_register(&m_h, 1, 5, 0xBEEF), 0);
    const uint16_t values[3] = {0x0102, 0xFFFE, 0x8000};
    ASSERT_EQ(mbus_cmd_preset_multiple_registers(&m_h, 1, 10, 3, values), 0);
    uint16_t regs[8] = {};
    // Reading starts at register 5, so regs[i] is register 5 + i, and the three values preset at
    // 10 to 12 appear in regs[5] to regs[7].
    ASSERT_EQ(modbus_read_registers(m_oracle, 5, 8, regs), 8);
    EXPECT_EQ(regs[0], 0xBEEF);
    EXPECT_EQ(regs[5], 0x0102);
    EXPECT_EQ(regs[6], 0xFFFE);
    EXPECT_EQ(regs[7], 0x8000);
}

TEST_F(MbusServer, HoldingRegistersAndSlaveIdMatchTheServer)
{
    const uint16_t values[4] = {0x1234, 0xABCD, 0x0001, 0x7F80};
    ASSERT_EQ(modbus_write_registers(m_oracle, 40, 4, values), 4);
    uint16_t out[4] = {};
    ASSERT_EQ(mbus_cmd_read_holding_registers(&m_h, 1, 40, 4, out), 0);
    EXPECT_EQ(std::memcmp(out, values, sizeof values), 0);

    uint8_t theirs[MODBUS_MAX_PDU_LENGTH] = {};
    int n = modbus_report_slave_id(m_oracle, sizeof theirs, theirs);
    ASSERT_GT(n, 0);
    uint8_t ours[255] = {};
    // The count works both ways: it goes in as the size of the buffer and comes back as the number
    // of bytes stored.
    uint8_t count = sizeof ours;
    ASSERT_EQ(mbus_cmd_report_slave_id(&m_h, 1, &count, ours), 0);
    ASSERT_EQ(count, n);
    EXPECT_EQ(std::memcmp(ours, theirs, count), 0);

    // A buffer too small for the device's answer is refused, not overrun.
    uint8_t small[2] = {};
    uint8_t smallCount = sizeof small;
    EXPECT_EQ(mbus_cmd_report_slave_id(&m_h, 1, &smallCount, small), -1);
}

TEST_F(MbusServer, ExceptionAnswersGiveOneAndTheCode)
{
    // The server has no diagnostics function (illegal function, 1) and only 64 coils (illegal
    // data address, 2). The caller's data stays as it was.
    uint16_t word = 0x1234;
    // Three results are kept apart: 0 for a normal answer, 1 for an exception answer from the
    // device, and -1 for a failure.
    EXPECT_EQ(mbus_cmd_diagnostics(&m_h, 1, 0, &word), 1);
    EXPECT_EQ(mbus_get_exception(&m_h), 1);
    EXPECT_EQ(word, 0x1234);

    uint8_t out[2] = {0x5A, 0x5A};
    // The range begins inside the 64 coils but ends at coil 69, so the server refuses the whole
    // read and no partial bits arrive.
    EXPECT_EQ(mbus_cmd_read_coil_status(&m_h, 1, 60, 10, out), 1);
    EXPECT_EQ(mbus_get_exception(&m_h), 2);
    EXPECT_EQ(out[0], 0x5A);

    // A normal answer clears the stored code again.
    EXPECT_EQ(mbus_cmd_read_coil_status(&m_h, 1, 0, 8, out), 0);
    EXPECT_EQ(mbus_get_exception(&m_h), 0);
}

TEST_F(MbusServer, ReconnectKeepsServing)
{
    EXPECT_EQ(mbus_is_connected(&m_h), 1);
    // The name and port given here would fail if they were used, so success, and the unchanged
    // port checked below, show that the stored peer was taken.
    ASSERT_EQ(mbus_connect(&m_h, "ignored when connected", 1, 0), 0);  // reconnects to the stored peer
    EXPECT_GE(m_h.socket, 0);
    uint8_t out[1];
    EXPECT_EQ(mbus_cmd_read_coil_status(&m_h, 1, 0, 8, out), 0);
    EXPECT_EQ(m_h.port, s_peer->port());
}

TEST(MbusHandle, AllocatedHandleIsFreedByClose)
{
    // This test stands outside the fixture and so needs a server of its own.
    hxtest::ModbusPeer peer;
    mbus* h = mbus_init(nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->timeout, MBUS_DEFAULT_TIMEOUT);
    EXPECT_EQ(mbus_is_connected(h), 0);
    ASSERT_EQ(mbus_connect(h, "localhost", static_cast<uint16_t>(peer.port()), MBUS_FLAG_ALLOCATED), 0);
    EXPECT_EQ(mbus_is_connected(h), 1);
    uint8_t out[1];
    EXPECT_EQ(mbus_cmd_read_coil_status(h, 1, 0, 8, out), 0);
    // Do not touch h after this call: the handle goes together with the connection.
    EXPECT_EQ(mbus_close(h), 0);  // the leak checker sees whether it was freed
}

}  // namespace
