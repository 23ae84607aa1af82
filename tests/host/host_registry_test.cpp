/*
 * Runs the host's registry and sysinfo commands and looks for fixed pieces of their output, in
 * whatever order they come.
 */
#include <gtest/gtest.h>

#include "support/test_support.h"

TEST(ReferenceHost, RegistryShowsTheSuiteSettings)
{
    hxtest::EtcDir etc;  // the child inherits HALVEXA_ETC
    etc.write("registry.conf",
              "[SOFTWARE\\QUENTAR, Inc.\\ORLA]\nINSTALL_PATH = /opt/orla\nSERVER_TYPE = 1\n");
    etc.write("registry32.conf", "[SOFTWARE\\QUENTAR, Inc.]\nSTUNNEL_PATH = /opt/tunnel\n");
    etc.write("services.conf", "[ORLA Failover Server]\n");
    int status = -1;
    std::string out = hxtest::RunCommand(std::string(HALVEXA_HOST_EXE) + " registry 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    // DB_PATH is in neither registry file, hence its "not set" line; SERVER_TYPE = 1 reads as yes,
    // and the bare section in services.conf is enough for the failover server to count as
    // installed.
    for (const char* line : {"  INSTALL_PATH = /opt/orla\n", "  DB_PATH: not set (no database folder: the databases cannot be opened)\n", "  STUNNEL_PATH = /opt/tunnel\n",
                             "server type: yes\n", "recorder: no\n", "failover server installed: yes\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
}

TEST(ReferenceHost, SysinfoPrintsTheMachine)
{
    int status = -1;
    std::string out = hxtest::RunCommand(std::string(HALVEXA_HOST_EXE) + " sysinfo 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    // Values differ between machines, so labels are matched, except for the system name and the
    // byte order.
    for (const char* part : {"os: Linux ", "processors: ", "memory load: ", "adapters: ", "byte order: little-endian"})
        EXPECT_NE(out.find(part), std::string::npos) << part << "\n" << out;
}
