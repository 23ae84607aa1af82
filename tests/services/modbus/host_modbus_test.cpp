// halvexa-host modbus against a libmodbus server.
#include <gtest/gtest.h>
#include <modbus.h>

#include <string>

#include "peers/modbus_peer.h"
#include "support/test_support.h"

TEST(HostModbus, PollsAndSwitchesAnOutput)
{
    hxtest::ModbusPeer peer;
    modbus_t* oracle = modbus_new_tcp("127.0.0.1", peer.port());
    ASSERT_EQ(modbus_connect(oracle), 0);
    // The oracle is a second client of the same server. What it writes to coils 0 to 3 is what the
    // command must report as DI 1001.
    const uint8_t inputs[4] = {1, 0, 0, 1};
    ASSERT_EQ(modbus_write_bits(oracle, 0, 4, inputs), 4);

    std::string cmd = std::string(HALVEXA_HOST_EXE) + " modbus --ip 127.0.0.1 --port " + std::to_string(peer.port()) +
                      " --di 4 --do 4 --set 2=on 2>&1";
    int status = -1;
    std::string out = hxtest::RunCommand(cmd, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("connected 1\nDI 1001\nDO 0000\nSetDO 2 on: done\nconnected 1\nDI 1001\nDO 0100\n"),
              std::string::npos)
        << out;
    // Reads the output back over the oracle's own connection, so the result does not rest on what
    // the command prints. Output 2 of the command is coil 17 on the server.
    uint8_t coil17 = 0;
    ASSERT_EQ(modbus_read_bits(oracle, 17, 1, &coil17), 1);
    EXPECT_EQ(coil17, 1);
    modbus_close(oracle);
    modbus_free(oracle);

    // Nothing listens on this port, so the connection is refused and the command must end with
    // status 1.
    int port = hxtest::FreePort();
    out = hxtest::RunCommand(std::string(HALVEXA_HOST_EXE) + " modbus --ip 127.0.0.1 --port " +
                                 std::to_string(port) + " 2>&1",
                             &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("mbus_connect fail: ip(127.0.0.1), port(" + std::to_string(port) + ")"), std::string::npos)
        << out;
}
