/*
 * Tests the random byte filler and the generator of unique identifiers. The identifier tests
 * replace the source of the MAC address with small functions, so that the fixed, failing and
 * out-of-memory cases can be produced at will. That source is shared by the whole process, so a
 * test that changes it has to put the default back with a null pointer.
 */
#include <halvexa/uid.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/uid_mac.h"

TEST(Rand, RangeRuleAndRefusals)
{
    std::vector<uint8_t> buf(4096);
    // The upper bound comes before the lower one and is itself excluded: 127 and 32 allow the 95
    // values 32 to 126. With bounds 1 and 0 only 0 remains, and equal or reversed bounds are
    // refused.
    ASSERT_EQ(Rand_FillBytes(buf.data(), uint32_t(buf.size()), 127, 32), HX_OK);
    std::set<uint8_t> seen(buf.begin(), buf.end());
    EXPECT_GE(*seen.begin(), 32);
    EXPECT_LE(*seen.rbegin(), 126);
    EXPECT_GT(seen.size(), 80u) << "4096 draws should hit nearly all of 32..126";

    ASSERT_EQ(Rand_FillBytes(buf.data(), 64, 1, 0), HX_OK);
    EXPECT_EQ(std::set<uint8_t>(buf.begin(), buf.begin() + 64), std::set<uint8_t>{0});

    EXPECT_EQ(Rand_FillBytes(buf.data(), 0, 255, 0), HX_E_FAIL);
    EXPECT_EQ(Rand_FillBytes(buf.data(), 8, 10, 10), HX_E_FAIL);
    EXPECT_EQ(Rand_FillBytes(buf.data(), 8, 9, 10), HX_E_FAIL);
    EXPECT_EQ(Rand_FillBytes(nullptr, 8, 255, 0), HX_E_FAIL);

    // Two draws of 32 bytes agreeing would mean a predictable generator.
    uint8_t a[32], b[32];
    Rand_FillBytes(a, 32, 255, 0);
    Rand_FillBytes(b, 32, 255, 0);
    EXPECT_NE(std::memcmp(a, b, 32), 0);
}

namespace {

HxResult NoAdapters(char*) { return HX_E_FAIL; }
HxResult OutOfMemory(char*) { return HX_E_NOMEM; }
HxResult FixedMac(char* mac)
{
    // Thirteen bytes are the twelve digits and the terminator.
    std::memcpy(mac, "00AABBCCDDEE", 13);
    return HX_OK;
}

std::string Field(const std::string& id, size_t pos, size_t len) { return id.substr(pos, len); }

}  // namespace

TEST(UniqueId, LayoutCounterAndMacFallback)
{
    Uid_SetMacSource(FixedMac);
    char one[41], two[41];
    std::memset(one, 'x', sizeof one);
    ASSERT_EQ(UniqueId_Create(one), HX_OK);
    ASSERT_EQ(UniqueId_Create(two), HX_OK);
    EXPECT_EQ(std::strlen(one), 40u);
    for (char c : std::string(one))
        EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c)) && !std::islower(static_cast<unsigned char>(c))) << one;
    EXPECT_EQ(Field(one, 28, 12), "00AABBCCDDEE");
    // Characters 4 to 11 hold a counter that grows by one with each identifier. The sum is 32 bits
    // wide, so the comparison also holds when the counter wraps.
    uint32_t c1 = uint32_t(std::stoul(Field(one, 4, 8), nullptr, 16));
    uint32_t c2 = uint32_t(std::stoul(Field(two, 4, 8), nullptr, 16));
    EXPECT_EQ(c2, c1 + 1);
    char expectAddr[9];
    // Characters 20 to 27 hold the low 32 bits of the address of the caller's buffer.
    std::snprintf(expectAddr, sizeof expectAddr, "%08X", uint32_t(reinterpret_cast<uintptr_t>(one)));
    EXPECT_EQ(Field(one, 20, 8), expectAddr);

    // A source that finds no adapter is replaced by a fixed text, but running out of memory is
    // passed on to the caller.
    Uid_SetMacSource(NoAdapters);
    ASSERT_EQ(UniqueId_Create(one), HX_OK);
    EXPECT_EQ(Field(one, 28, 12), "1234567890AB");

    Uid_SetMacSource(OutOfMemory);
    EXPECT_EQ(UniqueId_Create(one), HX_E_NOMEM);
    EXPECT_EQ(UniqueId_Create(nullptr), HX_E_INVALIDARG);
    Uid_SetMacSource(nullptr);
}

TEST(UniqueId, DistinctAcrossThreads)
{
    Uid_SetMacSource(nullptr);
    // Sized before the threads start, so the references they capture stay valid. Each thread fills
    // its own vector and needs no lock.
    std::vector<std::vector<std::string>> made(4);
    std::vector<std::thread> threads;
    for (auto& ids : made) {
        threads.emplace_back([&ids] {
            // Reusing one buffer keeps the address part the same within a thread, so its
            // identifiers must differ elsewhere.
            char id[41];
            for (int i = 0; i < 200; ++i) {
                ASSERT_EQ(UniqueId_Create(id), HX_OK);
                ids.emplace_back(id);
            }
        });
    }
    for (auto& t : threads)
        t.join();
    std::set<std::string> all;
    for (const auto& ids : made)
        all.insert(ids.begin(), ids.end());
    EXPECT_EQ(all.size(), 800u);
}
