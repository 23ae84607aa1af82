#include <halvexa/refcount.h>

#include <gtest/gtest.h>

TEST(ReferenceCount, CountsUpAndDownWithoutClamping)
{
    QNTR::ReferenceCount c;
    EXPECT_EQ(c.AddRef(), 1);
    EXPECT_EQ(c.Release(), 0);
    EXPECT_EQ(c.Release(), -1);
}

TEST(ReferenceCount, AutoCounterHoldsOneCountForItsScope)
{
    QNTR::ReferenceCount c;
    c.AddRef();
    {
        QNTR::RefAutoCounter hold(c);
        EXPECT_EQ(c.AddRef(), 3);
        c.Release();
    }
    EXPECT_EQ(c.Release(), 0);
}
