// The growable array: appending, fatal out-of-range access, growth steps.
#include "platform/core/growableArray.h"

#include <gtest/gtest.h>

// Drives growableArray through its public calls and checks size, contents and allocated capacity
// after each step. Nothing is shared between the tests; each builds its own array.
TEST(growableArray, appendsAtSizeAndReadsBack)
{
    growableArray<uint32_t> values;
    for (uint32_t i = 0; i < 100; ++i)
        values.setAt(i, i * 3);
    ASSERT_EQ(values.size(), 100u);
    for (uint32_t i = 0; i < 100; ++i)
        EXPECT_EQ(values.at(i), i * 3);
    // An index below the size overwrites in place; above, an index equal to the size appended.
    values.setAt(5, 7);
    EXPECT_EQ(values.at(5), 7u);
}

TEST(growableArray, growthStepOneOrDefaultPolicy)
{
    growableArray<int*> byOne;
    byOne.setGrowBy(1);
    for (int i = 0; i < 9; ++i) {
        byOne.append(nullptr);
        EXPECT_EQ(byOne.allocated(), uint32_t(i + 1));
    }
    growableArray<uint32_t> byDefault;
    byDefault.append(1);
    EXPECT_EQ(byDefault.allocated(), 4u); // at least 4
    for (int i = 0; i < 2000; ++i)
        byDefault.append(i);
    uint32_t before = byDefault.allocated();
    // Fills the capacity exactly, so the next append is the one that has to grow.
    while (byDefault.size() < before)
        byDefault.append(0);
    byDefault.append(0);
    // At least 2001 elements are held, so an eighth is 250 or more; a capacity of 2400, say, must
    // grow by 300.
    EXPECT_EQ(byDefault.allocated() - before, before / 8 > 1024 ? 1024u : before / 8);
}

TEST(growableArray, emptyingReleasesStorageButNotPointees)
{
    int pointee = 42;
    growableArray<int*> pointers;
    pointers.append(&pointee);
    pointers.removeAll();
    EXPECT_EQ(pointers.size(), 0u);
    EXPECT_EQ(pointers.allocated(), 0u);
    EXPECT_EQ(pointee, 42);
}

TEST(growableArray, truncateDropsTail)
{
    growableArray<uint32_t> values;
    for (uint32_t i = 0; i < 6; ++i)
        values.append(i + 1);
    values.truncate(2);
    EXPECT_EQ(values.size(), 2u);
    values.append(9);
    EXPECT_EQ(values.at(2), 9u);
}

TEST(growableArrayDeathTest, outOfRangeIsFatal)
{
    growableArray<uint32_t> values;
    values.append(1);
    EXPECT_DEATH(values.at(1), "invalid argument");
    EXPECT_DEATH(values.at(-1), "invalid argument");
    // With one element, index 1 would append; 2 would leave a gap.
    EXPECT_DEATH(values.setAt(2, 0), "invalid argument");
}
