// The GIF layer's allocation calls: small and large blocks alike keep their
// bytes when resized, in place or moved, between the heap and the arenas; a
// zeroed block is zero even where it reuses a block given back; and the
// large blocks' count returns to where it was once they are given back.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gif/gifMemory.h"

namespace {

bool holdsPattern(const uint8_t* bytes, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != uint8_t(i * 7 + 3))
            return false;
    return true;
}

void writePattern(uint8_t* bytes, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 7 + 3);
}

} // namespace

TEST(gifMemory, resizedBlocksKeepTheirBytes)
{
    constexpr size_t large = gifLargeBlockBytes;
    struct resizeCase {
        const char* name;
        size_t from, to;
    };
    const resizeCase cases[] = {
        {"small, grown small", 100, 1000},
        {"small, grown large", 1000, 3 * large},
        {"large, shrunk within its pages", 3 * large, 3 * large - 100},
        {"large, shrunk to fewer pages", 5 * large, 2 * large + 1},
        {"large, shrunk below the large blocks", 3 * large, 500},
        {"large, grown", 2 * large, 40 * large},
    };
    const uint64_t before = gifLargeBytesInUse();
    for (const resizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* block = static_cast<uint8_t*>(gifAllocate(c.from));
        ASSERT_NE(block, nullptr);
        writePattern(block, c.from);
        auto* resized = static_cast<uint8_t*>(gifReallocate(block, c.to));
        ASSERT_NE(resized, nullptr);
        EXPECT_TRUE(holdsPattern(resized, std::min(c.from, c.to)));
        std::memset(resized, 0xEE, c.to); // every byte of the new size is the caller's
        gifRelease(resized);
        EXPECT_EQ(gifLargeBytesInUse(), before);
    }
}

TEST(gifMemory, zeroedBlocksAreZeroWhereABlockWasGivenBack)
{
    for (size_t size : {size_t(300), gifLargeBlockBytes, 7 * gifLargeBlockBytes + 5}) {
        SCOPED_TRACE(size);
        auto* dirty = static_cast<uint8_t*>(gifAllocate(size));
        ASSERT_NE(dirty, nullptr);
        std::memset(dirty, 0xAB, size);
        gifRelease(dirty);
        auto* zeroed = static_cast<uint8_t*>(gifAllocateZeroed(size));
        ASSERT_NE(zeroed, nullptr);
        const std::vector<uint8_t> zero(size, 0);
        EXPECT_EQ(std::memcmp(zeroed, zero.data(), size), 0);
        gifRelease(zeroed);
    }
}

TEST(gifMemory, aContainerOverTheBlocksHoldsWhatItIsGiven)
{
    std::vector<uint32_t, gifBlockAllocator<uint32_t>> canvas(size_t(800) * 600, 0x01020304u);
    canvas.assign(size_t(1000) * 700, 0u);
    canvas.back() = 5;
    EXPECT_EQ(canvas.front(), 0u);
    EXPECT_EQ(canvas.back(), 5u);
    canvas = {};
    EXPECT_TRUE(canvas.empty());
}
