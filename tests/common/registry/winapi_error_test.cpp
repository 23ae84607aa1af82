/*
 * Tests the text made for system error codes, the printing of the last error, and two service
 * calls. The platform's last error is shared state: one test sets it before printing and another
 * reads it after a refused call. Service status is checked by reading back what was stored for the
 * same handle.
 */
#include <halvexa/result.h>
#include <halvexa/service.h>
#include <halvexa/winapi_error.h>

#include <gtest/gtest.h>

#include <string>

#include "plat.h"
#include "plat_service.h"
#include "support/test_support.h"

namespace {

TEST(WinApiError, FormatCases)
{
    struct Case {
        uint32_t error;
        size_t size;
        const char* text;
    } cases[] = {
        {2, 128, "[2, 0x2] No file (or registry value) of that name was found."},
        {1219, 128, "[1219, 0x4c3] The server is already connected under another user name."},
        {12345, 128, "[12345, 0x3039] Fail to get FormatMessage"},
        {0x80004005u, 128, "[-2147467259, 0x80004005] Fail to get FormatMessage"},
        {2, 9, "[2, 0x2]"},
    };
    // The code is shown as a signed decimal and as hex, so 0x80004005 appears as -2147467259.
    // Codes without a text get a fixed phrase. The size given is the row's, not the buffer's: 9
    // bytes hold the eight characters of [2, 0x2] and the terminator.
    for (const auto& c : cases) {
        char buf[128];
        ASSERT_EQ(WinApi_FormatError(c.error, buf, c.size), HX_OK);
        EXPECT_STREQ(buf, c.text);
    }
    char one[1] = {'x'};
    EXPECT_EQ(WinApi_FormatError(2, one, 0), HX_E_INVALIDARG);
    EXPECT_EQ(WinApi_FormatError(2, nullptr, 8), HX_E_INVALIDARG);
}

TEST(WinApiError, PrintLastError)
{
    Plat_SetLastError(5);
    ::testing::internal::CaptureStdout();
    WinApi_PrintLastError("worker.cpp", 77);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "\n MorvelWinApiDebugUtility (25): [5, 0x5] Access was refused."
              "\n worker.cpp (77): [5, 0x5] Access was refused.");
    // Printing must leave the last error as it was, so that the caller can still examine it.
    EXPECT_EQ(Plat_GetLastError(), 5u);
}

TEST(Service, FailoverInstalled)
{
    hxtest::EtcDir etc;
    EXPECT_EQ(Service_IsFailoverInstalled(), 0);
    etc.write("services.conf", "[Other Service]\n");
    EXPECT_EQ(Service_IsFailoverInstalled(), 0);
    // The name is found in a later section and without regard to case.
    etc.write("services.conf", "[Other Service]\n[orla failover server]\n");
    EXPECT_EQ(Service_IsFailoverInstalled(), 1);
}

TEST(Service, SetStatusReportsOwnProcessService)
{
    // Its address serves as the handle, and the status is looked up by the same address.
    int token = 0;
    ASSERT_NE(Service_SetStatus(&token, HX_SERVICE_RUNNING, 5), 0);
    PlatServiceStatus s{};
    ASSERT_EQ(Plat_ServiceLastStatus(&token, &s), 1);
    EXPECT_EQ(s.serviceType, 0x10u);
    EXPECT_EQ(s.currentState, HX_SERVICE_RUNNING);
    EXPECT_EQ(s.controlsAccepted, 5u);
    EXPECT_EQ(s.win32ExitCode + s.serviceSpecificExitCode + s.checkPoint + s.waitHint, 0u);

    EXPECT_EQ(Service_SetStatus(nullptr, HX_SERVICE_RUNNING, 0), 0);
    EXPECT_EQ(Plat_GetLastError(), 6u);
}

}  // namespace
