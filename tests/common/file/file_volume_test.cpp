/*
 * Checks volume queries and share connections against the fixture's drive and shares. Device
 * numbers and disk space are looked up through the mapped host folders. Connections are state that
 * outlasts a call, so the order of connects and disconnects matters, and each successful connect
 * is undone before the test ends.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "file_fixture.h"
#include "plat.h"

TEST_F(FileTest, DeviceNumberAndDiskSpace)
{
    char number[32];
    // The folders in this path do not exist: the drive alone decides the number. It is the host's
    // device number, cut to 32 bits and written in decimal.
    ASSERT_EQ(FileUtil_GetDeviceNumber("C:\\any\\path", number, sizeof number), 0);
    struct stat st;
    ASSERT_EQ(stat(drive().c_str(), &st), 0);
    EXPECT_EQ(std::string(number), std::to_string(static_cast<uint32_t>(st.st_dev)));
    EXPECT_EQ(FileUtil_GetDeviceNumber("no colon", number, sizeof number), HX_E_FILE_VOLUME);
    EXPECT_EQ(FileUtil_GetDeviceNumber("Q:\\", number, sizeof number), HX_E_FILE_VOLUME);
    EXPECT_EQ(FileUtil_GetDeviceNumber(nullptr, number, sizeof number), HX_E_INVALIDARG);

    uint64_t total = 0, avail = 0;
    EXPECT_EQ(FileUtil_GetDiskSpace("C:\\", &total, &avail), 0);
    EXPECT_GT(total, 0u);
    EXPECT_LE(avail, total);
    EXPECT_EQ(FileUtil_GetDiskSpace("\\\\srv\\share", &total, &avail), 0);
    struct Case {
        const char* path;
        HxResult rc;
    } cases[] = {
        {"x", HX_E_INVALIDARG}, {"relative\\dir", HX_E_FILE_NOSOURCE}, {"Q:\\", HX_E_FILE_VOLUME},
        {"\\\\srv\\none", HX_E_FILE_VOLUME}};
    for (const auto& c : cases)
        EXPECT_EQ(FileUtil_GetDiskSpace(c.path, &total, &avail), c.rc) << c.path;
    // These 257 characters are refused for their length, before any volume is looked up.
    EXPECT_EQ(FileUtil_GetDiskSpace(("C:\\" + std::string(254, 'a')).c_str(), &total, &avail), HX_E_INVALIDARG);
}

TEST_F(FileTest, ShareConnectionsPerServerAndUser)
{
    EXPECT_EQ(FileUtil_ConnectShare("", "\\\\srv\\share", "DOM", "alice", "pw"), 0);
    // Server, domain and user are compared without regard to case, so this is a second connection
    // of the same user, not a conflict.
    EXPECT_EQ(FileUtil_ConnectShare("", "\\\\SRV\\other", "dom", "ALICE", "pw"), 0);  // same user
    EXPECT_EQ(FileUtil_ConnectShare("", "\\\\srv\\other", "", "bob", "pw"), HX_E_FILE_CONNECT);
    // Read directly after the refusal, as a later call may replace the last error.
    EXPECT_EQ(Plat_GetLastError(), PLAT_ERROR_SESSION_CREDENTIAL_CONFLICT);
    EXPECT_EQ(FileUtil_ConnectShare("", "\\\\srv\\none", "", "bob", "pw"), HX_E_FILE_CONNECT);
    EXPECT_EQ(FileUtil_DisconnectShare("\\\\srv\\share"), 0);
    EXPECT_EQ(FileUtil_DisconnectShare("\\\\srv\\other\\"), 0);
    // Both connections are gone already, the second one despite its trailing backslash, so nothing
    // is left to disconnect.
    EXPECT_EQ(FileUtil_DisconnectShare("\\\\srv\\other"), HX_E_FILE_DISCONNECT);
    // With the server's last connection gone, another user may connect.
    EXPECT_EQ(FileUtil_ConnectShare("Z:", "\\\\srv\\share", nullptr, "bob", "pw"), 0);
    // The user matches this time; the refusal comes from the drive letter, which is already taken
    // as "Z:".
    EXPECT_EQ(FileUtil_ConnectShare("z:", "\\\\srv\\other", nullptr, "bob", "pw"), HX_E_FILE_CONNECT);
    EXPECT_EQ(FileUtil_DisconnectShare("Z:"), 0);
    EXPECT_EQ(FileUtil_ConnectShare(nullptr, "\\\\srv\\share", nullptr, "u", "p"), HX_E_INVALIDARG);
    EXPECT_EQ(FileUtil_ConnectShare("", "\\\\srv\\share", "d", std::string(193, 'u').c_str(), "p"), HX_E_INVALIDARG);
    EXPECT_EQ(FileUtil_DisconnectShare(nullptr), HX_E_INVALIDARG);
}
