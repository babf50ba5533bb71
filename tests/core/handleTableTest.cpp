// The generation-checked handle table every kind of platform handle uses:
// a removed object's reference finds nothing, not even the next object in
// its slot; generations wrap back to 1 below their limit; a full table
// refuses more; slot 0 is never handed out.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/handleTable.h"

namespace {

TEST(handleTable, aRemovedObjectsReferenceFindsNothingInItsReusedSlot)
{
    handleTable<std::shared_ptr<int>> table(8, 1u << 8);
    handleSlotRef first;
    ASSERT_TRUE(table.add(std::make_shared<int>(1), &first));
    EXPECT_NE(first.index, 0u);
    EXPECT_EQ(**table.find(first), 1);

    std::shared_ptr<int> removed;
    EXPECT_TRUE(table.remove(first, &removed));
    EXPECT_EQ(*removed, 1);
    EXPECT_EQ(table.find(first), nullptr);
    EXPECT_FALSE(table.remove(first));

    handleSlotRef second;
    ASSERT_TRUE(table.add(std::make_shared<int>(2), &second));
    EXPECT_EQ(second.index, first.index); // the slot is reused...
    EXPECT_NE(second.generation, first.generation);
    EXPECT_EQ(table.find(first), nullptr); // ...but not through the old reference
    EXPECT_EQ(**table.find(second), 2);

    for (handleSlotRef bogus : {handleSlotRef{0, 1}, handleSlotRef{7, 1}, handleSlotRef{100, 1}})
        EXPECT_EQ(table.find(bogus), nullptr);
}

TEST(handleTable, generationsWrapBackToOneBelowTheirLimitAndAFullTableRefuses)
{
    handleTable<int> table(2, 4); // slot 0 and one more; generations 1 to 3
    std::vector<uint32_t> generations;
    for (int round = 0; round < 5; ++round) {
        handleSlotRef slot;
        ASSERT_TRUE(table.add(round, &slot));
        EXPECT_EQ(slot.index, 1u);
        generations.push_back(slot.generation);
        if (round == 4) {
            handleSlotRef refused;
            EXPECT_FALSE(table.add(9, &refused));
        } else {
            ASSERT_TRUE(table.remove(slot));
        }
    }
    EXPECT_EQ(generations, (std::vector<uint32_t>{1, 2, 3, 1, 2}));
}

} // namespace
