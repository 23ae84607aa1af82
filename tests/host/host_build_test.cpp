// What users load carries no path of the machine that built it: neither in its bytes (the file
// names of messages and debug information, run paths) nor in what it prints.
#include <gtest/gtest.h>

#include "support/test_support.h"

TEST(HostBuild, ProductsHoldNoPathOfTheBuildMachine)
{
    const std::string bin = HALVEXA_BINARY_DIR;
    // The sanitizers keep the source file of each check they add in a table of their own, which
    // the file-name map does not reach: only the builds without them are what users load.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    for (const std::string& file :
         {std::string(HALVEXA_LIB_FILE), std::string(HALVEXA_HOST_EXE), bin + "/libDBMSI_SQLite.so", bin + "/libTickvane.so"}) {
        const std::string bytes = hxtest::ReadFile(file);
        ASSERT_FALSE(bytes.empty()) << file;
        EXPECT_EQ(bytes.find(HALVEXA_SOURCE_DIR), std::string::npos) << file;
        EXPECT_EQ(bytes.find(HALVEXA_BINARY_DIR), std::string::npos) << file;
    }
#endif
    // A refused Modbus connection, whose failure names the source file it comes from.
    int status = -1;
    std::string out = hxtest::RunCommand(std::string(HALVEXA_HOST_EXE) + " --log-level 5 modbus --ip 127.0.0.1 --port " +
                                             std::to_string(hxtest::FreePort()) + " 2>&1",
                                         &status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("AddDevice, connecting to 127.0.0.1"), std::string::npos) << out;
    EXPECT_EQ(out.find(HALVEXA_SOURCE_DIR), std::string::npos) << out;
}
