/*
 * Checks the handle test, the layout of result codes and the small memory helpers. A handle is
 * recognised by the magic number at its start, so a plain uint32_t can stand in for a whole
 * object.
 */
#include <halvexa/result.h>

#include <gtest/gtest.h>

#include <cstdlib>

TEST(Handle, CheckTable)
{
    uint32_t container = HX_MAGIC_CONTAINER;
    uint32_t table = HX_MAGIC_SQLTABLE;
    // Null is examined first: it gives HX_E_HANDLE even when the magic is 0, while a real handle
    // with magic 0 gives HX_E_FAIL.
    struct Case {
        const void* handle;
        uint32_t magic;
        HxResult expected;
    } cases[] = {
        {nullptr, HX_MAGIC_CONTAINER, HX_E_HANDLE},
        {&container, 0, HX_E_FAIL},
        {nullptr, 0, HX_E_HANDLE},
        {&container, HX_MAGIC_CONTAINER, HX_OK},
        {&table, HX_MAGIC_SQLWHERELIST, HX_E_HANDLE},  // another library's handle
        {&table, HX_MAGIC_SQLTABLE, HX_OK},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Handle_Check(c.handle, c.magic), c.expected) << std::hex << c.magic;
}

TEST(Handle, CodesCarryTheirFacility)
{
    // The top bit marks failure, the facility sits below it in the upper half, and the code 4
    // fills the lower half.
    EXPECT_EQ(static_cast<uint32_t>(HX_CODE(HX_FACILITY_XMLREADER, 4)), 0x80350004u);
    EXPECT_EQ(static_cast<uint32_t>(HX_E_UNSPECIFIED), 0x80004005u);
    EXPECT_TRUE(HX_FAILED(HX_E_FAIL));
    EXPECT_FALSE(HX_FAILED(HX_S_NO_ROW));
    EXPECT_EQ(HX_MAGIC_SQLWHERELIST & 0x00FF0000u, 0x00010000u);
    // The second-lowest byte of a magic number repeats the low byte of its library's facility, so
    // the two must change together.
    EXPECT_EQ((HX_MAGIC_SQLTABLE >> 8) & 0xFF, HX_FACILITY_SQLTABLE & 0xFF);
}

TEST(Handle, MemoryHelpers)
{
    void* p = nullptr;
    ASSERT_EQ(Mem_AllocZero(&p, 64), HX_OK);
    const auto* bytes = static_cast<unsigned char*>(p);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(bytes[i], 0);
    // Three bytes cover indexes 0 to 2, so index 3 must keep its zero.
    Mem_Fill(p, 0xAB, 3);
    EXPECT_EQ(bytes[2], 0xAB);
    EXPECT_EQ(bytes[3], 0);
    Mem_FreeIfNotNull(p, nullptr, nullptr);
    Mem_FreeIfNotNull(nullptr, nullptr, nullptr);

    // With an odd length the middle byte, 3, stays in place.
    unsigned char buf[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(Mem_Reverse(buf, sizeof buf), HX_OK);
    EXPECT_EQ(buf[0], 5);
    EXPECT_EQ(buf[2], 3);
    EXPECT_EQ(buf[4], 1);
    EXPECT_EQ(Mem_Reverse(buf, 0), HX_OK);
}

// The value must have exactly one bit set: 0x80 gives 7, while 0 and 3 have no single answer and
// fail.
TEST(Handle, BitIndexTable)
{
    struct Case {
        uint32_t value;
        HxResult rc;
        uint32_t index;
    } cases[] = {{1, HX_OK, 0}, {0x80, HX_OK, 7}, {0x80000000u, HX_OK, 31}, {0, HX_E_FAIL, 0}, {3, HX_E_FAIL, 0},
                 {0xFFFFFFFFu, HX_E_FAIL, 0}};
    for (const auto& c : cases) {
        uint32_t index = 99;
        EXPECT_EQ(Mem_BitIndex(c.value, &index), c.rc) << c.value;
        if (c.rc == HX_OK) {
            EXPECT_EQ(index, c.index);
        }
    }
}
