/*
 * Tests the parsing and arithmetic behind the system information calls on fixed texts and numbers,
 * so the results do not depend on the machine. The inputs imitate what Linux offers in its route
 * table, memory and processor statistics and os-release file. Each function is called directly
 * through the internal header, and tables of cases pair an input with its expected result.
 */
#include <arpa/inet.h>

#include <gtest/gtest.h>

#include <cstring>

#include "common/sysinfo/sysinfo_internal.h"

namespace {

// Gives the address in network byte order, the form in which the parsed gateways and the arguments
// of PickGateway are compared.
uint32_t addr(const char* dotted)
{
    struct in_addr a {};
    inet_pton(AF_INET, dotted, &a);
    return a.s_addr;
}

TEST(SysInfoText, Routes)
{
    // The kernel prints each address as one hexadecimal number, so on a little-endian machine the
    // bytes read backwards: 010200C0 is C0 00 02 01, or 192.0.2.1. The second eth0 row has no
    // gateway and is dropped, as are the header and the malformed row. The eth1 row is not a
    // default route but is kept for its gateway.
    const char* table =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
        "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
        "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
        "eth1\t0000000A\t0100000A\t0003\t0\t0\t0\t000000FF\t0\t0\t0\n"
        "bad\tzz\n";
    auto routes = sysinfo::ParseRoutes(table);
    ASSERT_EQ(routes.size(), 2u);
    EXPECT_EQ(routes[0].iface, "eth0");
    EXPECT_EQ(routes[0].gateway, addr("192.0.2.1"));
    EXPECT_EQ(routes[1].iface, "eth1");
    EXPECT_EQ(routes[1].gateway, addr("10.0.0.1"));
}

TEST(SysInfoText, GatewayChoice)
{
    struct Case {
        const char* ip;
        const char* mask;
        std::vector<const char*> gateways;
        const char* expected;
    } cases[] = {
        {"192.168.1.20", "255.255.255.0", {"10.0.0.1", "192.168.1.1"}, "192.168.1.1"},  // in the subnet
        {"192.168.1.20", "255.255.255.0", {"10.0.0.1", "10.0.0.2"}, "10.0.0.1"},         // else the first
        {"192.168.1.20", "255.255.255.0", {}, "0.0.0.0"},
        {"0.0.0.0", "0.0.0.0", {"10.0.0.9"}, "10.0.0.9"},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> gws;
        for (const char* g : c.gateways)
            gws.push_back(addr(g));
        EXPECT_EQ(sysinfo::PickGateway(addr(c.ip), addr(c.mask), gws), addr(c.expected)) << c.ip;
    }
}

TEST(SysInfoText, MacAndSpeed)
{
    const uint8_t mac[6] = {0x02, 0xfc, 0x0a, 0xb0, 0x00, 0x9e};
    char text[13];
    sysinfo::FormatMac(mac, text);
    EXPECT_STREQ(text, "02FC0AB0009E");

    // The field counts units of 1048576 bits, rounded down: 1000 * 1000000 / 1048576 = 953.67
    // gives 953. Zero and negative speeds become 0; Linux reports -1 when the speed is unknown.
    struct {
        long mbit;
        uint32_t field;
    } speeds[] = {{1000, 953}, {100, 95}, {10000, 9536}, {0, 0}, {-1, 0}};
    for (const auto& s : speeds)
        EXPECT_EQ(sysinfo::SpeedField(s.mbit), s.field) << s.mbit;
}

TEST(SysInfoText, Meminfo)
{
    uint64_t total = 0, avail = 0;
    ASSERT_TRUE(sysinfo::ParseMeminfo("MemTotal:  8000 kB\nMemFree: 1000 kB\nMemAvailable: 2000 kB\n", &total, &avail));
    EXPECT_EQ(total, 8000u);
    EXPECT_EQ(avail, 2000u);
    // Without a MemAvailable line the figure is estimated as free plus buffers plus cached: 100 +
    // 50 + 50 = 200.
    ASSERT_TRUE(sysinfo::ParseMeminfo("MemTotal: 800 kB\nMemFree: 100 kB\nBuffers: 50 kB\nCached: 50 kB\n", &total, &avail));
    EXPECT_EQ(avail, 200u);
    EXPECT_FALSE(sysinfo::ParseMeminfo("MemFree: 100 kB\n", &total, &avail));

    uint64_t ticks = 0;
    // Idle time is the fourth figure plus the fifth, the wait for I/O: 400 + 5 = 405. Only the
    // summary line "cpu" counts, so a text with just "cpu0" fails.
    ASSERT_TRUE(sysinfo::ParseIdleTicks("cpu  10 20 30 400 5 0 0\ncpu0 1 2 3 4 5\n", &ticks));
    EXPECT_EQ(ticks, 405u);
    EXPECT_FALSE(sysinfo::ParseIdleTicks("cpu0 1 2 3 4\n", &ticks));
}

TEST(SysInfoText, OsNames)
{
    // PRETTY_NAME wins if present; otherwise NAME is used, followed by VERSION if there is one.
    // Quotes around a value are removed and escaped quotes inside it are restored. An empty
    // distribution name adds no comma.
    struct Case {
        const char* osRelease;
        const char* name;
    } cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
         "Linux 6.1.0-18-amd64, Debian GNU/Linux 12 (bookworm)"},
        {"NAME='Some OS'\nVERSION=\"2 \\\"LTS\\\"\"\n", "Linux 6.1.0-18-amd64, Some OS 2 \"LTS\""},
        {"NAME=Plain\n", "Linux 6.1.0-18-amd64, Plain"},
        {"", "Linux 6.1.0-18-amd64"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sysinfo::OsName("Linux", "6.1.0-18-amd64", sysinfo::DistributionName(c.osRelease)), c.name);
}

TEST(SysInfoText, FieldsAreCutAtCharacters)
{
    char field[6];
    sysinfo::CopyField(field, sizeof field, "abcdefgh");
    EXPECT_STREQ(field, "abcde");
    // Five bytes fit before the terminator, and the fifth would be the first half of a two-byte
    // character, so the cut moves back to four.
    sysinfo::CopyField(field, sizeof field, "abcd\xc3\xa9");  // "é" would not fit whole
    EXPECT_STREQ(field, "abcd");
    sysinfo::CopyField(field, sizeof field, "ab\xc3\xa9");
    EXPECT_STREQ(field, "ab\xc3\xa9");
}

TEST(SysInfoText, LoadFromSamples)
{
    // The load is 100 - 100 * idle / system / cpus, held within 0 to 100. One idle second in one
    // second on four processors gives 100 - 25 = 75.
    struct Case {
        double idle, system;
        uint32_t cpus;
        bool ok;
        double load;
    } cases[] = {
        {1.0, 1.0, 4, true, 75.0},
        {4.0, 1.0, 4, true, 0.0},
        {9.0, 1.0, 4, true, 0.0},    // idle exceeds what the processors had: clamped
        {-1.0, 1.0, 1, true, 100.0}, // idle going back: clamped
        {0.0, 2.0, 0, true, 100.0},  // no processor count: taken as one
        {1.0, 0.0, 4, false, 0.0},   // no time passed
    };
    for (const auto& c : cases) {
        double load = -7;
        ASSERT_EQ(sysinfo::LoadFromSamples(c.idle, c.system, c.cpus, &load), c.ok) << c.idle << " " << c.system;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(load, c.load) << c.idle << " " << c.system;
        }
    }
}

}  // namespace
