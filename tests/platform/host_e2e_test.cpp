/*
 * Starts the built host executable and checks its basic contract: the four channels that start
 * lists, the help text, and the exit code for a command it does not know.
 */
#include <gtest/gtest.h>

#include "support/test_support.h"

TEST(ReferenceHost, StartListsTheFourChannels)
{
    int status = -1;
    std::string out = hxtest::RunCommand(std::string(HALVEXA_HOST_EXE) + " start 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    // The line break is part of the match, so a longer name with the same beginning would fail.
    EXPECT_NE(out.find("channel 1: Halvexa\n"), std::string::npos) << out;
    EXPECT_NE(out.find("channel 2: NASConnManager\n"), std::string::npos) << out;
    EXPECT_NE(out.find("channel 3: ScheduleReboot\n"), std::string::npos) << out;
    EXPECT_NE(out.find("channel 4: ModbusManager\n"), std::string::npos) << out;
}

TEST(ReferenceHost, HelpAndUnknownCommand)
{
    int status = -1;
    std::string out = hxtest::RunCommand(std::string(HALVEXA_HOST_EXE) + " --help", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("start"), std::string::npos);
    // Only the exit code counts here, so the message is discarded.
    hxtest::RunCommand(std::string(HALVEXA_HOST_EXE) + " no-such-command 2>/dev/null", &status);
    EXPECT_EQ(status, 2);
}
