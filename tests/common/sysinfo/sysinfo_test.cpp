/*
 * Runs the system information calls against the real machine, so most checks are about ranges and
 * agreement between calls instead of fixed values. Where a fixed result is needed, the
 * surroundings are replaced: a temporary settings directory, a network namespace without adapters,
 * or a fake clock behind the load sampler. The list calls hand out an allocated list that goes
 * back through the matching free call, which also clears the caller's pointer.
 */
#include <halvexa/sysinfo.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "support/test_support.h"

namespace {

// Accepts exactly twelve hexadecimal digits in upper case, without separators. The casts are
// needed because the ctype functions are undefined for negative char values.
bool isMac(const char* mac)
{
    if (std::strlen(mac) != 12)
        return false;
    for (const char* p = mac; *p; ++p)
        if (!std::isxdigit(static_cast<unsigned char>(*p)) || std::islower(static_cast<unsigned char>(*p)))
            return false;
    return true;
}

TEST(SysInfo, AdaptersOfThisMachine)
{
    SysInfoAdapterList* list = nullptr;
    ASSERT_EQ(SysInfo_GetAdapters(&list), HX_OK);
    ASSERT_NE(list, nullptr);
    for (uint32_t i = 0; i < list->count; ++i) {
        const auto& a = list->adapters[i];
        EXPECT_TRUE(isMac(a.mac)) << a.mac;
        EXPECT_NE(std::string(a.name), "lo");
        EXPECT_EQ(std::strchr(a.ip, '.') != nullptr, true) << a.ip;
    }
    char mac[HX_SYSINFO_MAC_SIZE] = "";
    HxResult rc = SysInfo_GetFirstMac(mac);
    // A machine without adapters is a valid case: the list call still succeeds with a count of 0,
    // while GetFirstMac has nothing to return and fails. Otherwise both must name the same first
    // adapter.
    if (list->count) {
        ASSERT_EQ(rc, HX_OK);
        EXPECT_STREQ(mac, list->adapters[0].mac);
    } else {
        EXPECT_EQ(rc, HX_E_FAIL);
    }
    EXPECT_EQ(SysInfo_FreeAdapters(&list), HX_OK);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(SysInfo_FreeAdapters(&list), HX_E_INVALIDARG);
    EXPECT_EQ(SysInfo_GetAdapters(nullptr), HX_E_INVALIDARG);
    EXPECT_EQ(SysInfo_GetFirstMac(nullptr), HX_E_INVALIDARG);
}

// Run by NoAdaptersInAnEmptyNetwork inside a network namespace that holds only loopback.
TEST(SysInfo, DISABLED_NoAdaptersHere)
{
    SysInfoAdapterList* list = nullptr;
    ASSERT_EQ(SysInfo_GetAdapters(&list), HX_OK);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 0u);
    EXPECT_EQ(list->adapters, nullptr);
    char mac[HX_SYSINFO_MAC_SIZE] = "";
    EXPECT_EQ(SysInfo_GetFirstMac(mac), HX_E_FAIL);
    SysInfo_FreeAdapters(&list);
}

TEST(SysInfo, NoAdaptersInAnEmptyNetwork)
{
    int status = 0;
    // A trial run with "true" tells whether this system lets the user create a namespace at all,
    // so a refusal skips the test instead of failing it.
    hxtest::RunCommand("unshare --net --map-root-user true 2>/dev/null", &status);
    if (status != 0)
        GTEST_SKIP() << "no network namespace here";
    std::string exe = std::string(HALVEXA_BINARY_DIR) + "/bin/test_common_sysinfo";
    // Starts this same test program again inside the namespace, filtered to the one disabled test.
    std::string out = hxtest::RunCommand("unshare --net --map-root-user " + exe +
                                             " --gtest_filter=SysInfo.DISABLED_NoAdaptersHere"
                                             " --gtest_also_run_disabled_tests 2>&1",
                                         &status);
    EXPECT_EQ(status, 0) << out;
    // The exit status alone is not enough, because a filter that matches nothing can also end with
    // 0.
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

TEST(SysInfo, ProcessorsFromTheMachine)
{
    hxtest::EtcDir etc;  // no settings: the processor keys come from the machine
    SysInfoProcessorList* list = nullptr;
    ASSERT_EQ(SysInfo_GetProcessors(&list), HX_OK);
    ASSERT_GE(list->count, 1u);
    EXPECT_GT(list->totalMemoryMiB, 0u);
    EXPECT_NE(list->processors[0].name[0], '\0');
    EXPECT_EQ(SysInfo_FreeProcessors(&list), HX_OK);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(SysInfo_FreeProcessors(&list), HX_E_INVALIDARG);
}

TEST(SysInfo, ProcessorNameThatDoesNotConvert)
{
    hxtest::EtcDir etc;
    etc.write("registry.conf",
              "[HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0]\n"
              "~MHZ = dword:00000960\n"
              "ProcessorNameString = hex(1):46,61,73,74,ff,00\n");
    SysInfoProcessorList* list = nullptr;
    // The error concerns the name only. The list is still handed out with the other fields filled
    // in, here 0x960 = 2400 MHz, and has to be freed as after a success.
    ASSERT_EQ(SysInfo_GetProcessors(&list), HX_E_SYSINFO_CPUNAME);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->processors[0].mhz, 2400u);
    EXPECT_STREQ(list->processors[0].name, "");
    SysInfo_FreeProcessors(&list);
}

TEST(SysInfo, MemoryLoad)
{
    // Starts outside the valid range, so a call that succeeds without writing the load is caught.
    uint32_t load = 1000;
    ASSERT_EQ(SysInfo_GetMemoryLoad(&load), HX_OK);
    EXPECT_LE(load, 100u);
    EXPECT_EQ(SysInfo_GetMemoryLoad(nullptr), HX_E_INVALIDARG);
}

// Takes the place of the sampler's query function. That is a plain function pointer with no
// context argument, so the readings have to be static.
struct FakeClock {
    static double idle, system;
    static HxResult query(uint32_t cls, double* v)
    {
        *v = cls == HX_SYSINFO_CLASS_PERFORMANCE ? idle : system;
        return HX_OK;
    }
};
double FakeClock::idle = 0, FakeClock::system = 0;

TEST(SysInfo, CpuLoadSamples)
{
    SysInfoLoadSampler s;
    ASSERT_EQ(SysInfo_OpenLoadSampler(&s), HX_OK);
    EXPECT_GE(s.processorCount, 1u);
    EXPECT_EQ(s.is64Bit, sizeof(void*) == 8 ? 1u : 0u);
    double load = -1;
    ASSERT_EQ(SysInfo_GetCpuLoad(&s, &load), HX_OK);  // the machine's own figures
    EXPECT_GE(load, 0.0);
    EXPECT_LE(load, 100.0);

    // From here on the result can be computed as 100 - 100 * idle time / system time / processors.
    // The first sample gives 100 - 250 = -150, which is raised to 0. The second covers 0.5 s idle
    // in 1 s and gives 100 - 25 = 75.
    s.query = FakeClock::query;
    s.processorCount = 2;
    s.lastIdle = 0;
    s.lastSystem = 0;
    FakeClock::idle = 5;  // more idle than two processors had in one second
    FakeClock::system = 1;
    ASSERT_EQ(SysInfo_GetCpuLoad(&s, &load), HX_OK);
    EXPECT_EQ(load, 0.0);
    FakeClock::idle = 5.5;
    FakeClock::system = 2;
    ASSERT_EQ(SysInfo_GetCpuLoad(&s, &load), HX_OK);
    EXPECT_DOUBLE_EQ(load, 75.0);
    ASSERT_EQ(SysInfo_GetCpuLoad(&s, &load), HX_OK);  // no time passed: 0, sample kept
    EXPECT_EQ(load, 0.0);
    EXPECT_EQ(s.lastSystem, 2.0);

    SysInfoLoadSampler unopened{};
    EXPECT_EQ(SysInfo_GetCpuLoad(&unopened, &load), HX_E_INVALIDARG);
    EXPECT_EQ(SysInfo_OpenLoadSampler(nullptr), HX_E_INVALIDARG);
}

TEST(SysInfo, OsNameAndByteOrder)
{
    char name[256];
    ASSERT_EQ(SysInfo_GetOsName(name, sizeof name), HX_OK);
    EXPECT_EQ(std::string(name).rfind("Linux ", 0), 0u) << name;
    // Eight bytes leave room for seven characters and the terminator; a longer name is cut and
    // still counts as success.
    char small[8];
    ASSERT_EQ(SysInfo_GetOsName(small, sizeof small), HX_OK);
    EXPECT_EQ(std::string(small), std::string(name).substr(0, 7));
    EXPECT_EQ(SysInfo_GetOsName(name, 0), HX_E_INVALIDARG);
    EXPECT_EQ(Sys_IsLittleEndian(), 1);
}

}  // namespace
