// The reference host's sms subcommand on a scratch station, against the modem simulator.
#include <halvexa/maindb_gsmmodem.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gsm_pdu.h"
#include "gsm_station.h"
#include "modem_sim.h"

namespace gsmtest {
namespace {

class GsmHost : public GsmStation {
protected:
    std::string Run(const std::string& args, int* status)
    {
        return hxtest::RunCommand(std::string(HALVEXA_HOST_EXE) + " sms station " + args + " 2>&1", status);
    }
    std::vector<std::string> Texts(const ModemSim& sim)
    {
        std::vector<std::string> out;
        for (const auto& line : sim.Commands())
            if (line.compare(0, 4, "PDU ") == 0)
                out.push_back(DecodeSubmit(line.substr(4)).userData);
        return out;
    }
};

TEST_F(GsmHost, SendsAtOnceOrThroughTheQueue)
{
    ModemSim sim;
    GSMModemRecord m{};
    std::strcpy(m.Port, sim.device().c_str());
    m.BaudRate = 115200;
    m.FlowControl = 1;
    m.DataBits = 8;
    ASSERT_EQ(MainDB_AddGSMModem(db, &m), HX_OK);
    struct Case {
        std::string args;
        int status;
        const char* printed;
    } cases[] = {
        {"--to +4917012345678 --text 'Door 1 forced'", 0, "result: 0x00000000"},
        {"--to +4917012345678 --text 'Camera 3 lost video' --queue", 0, "pending 0, failed 0"},
        {"--to +4917012345678 --text x --port /dev/no-such-modem", 1, "result: 0x805a0001"},
        {"--to +4917012345678", 2, "--text is required"},
    };
    for (const auto& c : cases) {
        int status = -1;
        std::string out = Run(c.args, &status);
        EXPECT_EQ(status, c.status) << c.args << "\n" << out;
        EXPECT_NE(out.find(c.printed), std::string::npos) << c.args << "\n" << out;
    }
    EXPECT_EQ(Texts(sim), std::vector<std::string>({"Door 1 forced", "Camera 3 lost video"}));
    EXPECT_EQ(Main("SELECT count(*) FROM ShortMessageStore"), "0");
}

TEST_F(GsmHost, WithoutModemSettingsNothingIsSent)
{
    int status = -1;
    std::string out = Run("--to +4917012345678 --text hello", &status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("No any GSM Modem settings exist in database."), std::string::npos) << out;
    EXPECT_NE(out.find("result: 0x805a0006"), std::string::npos) << out;
}

}  // namespace
}  // namespace gsmtest
