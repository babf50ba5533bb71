// The arenas that hold large surfaces' pixels: every block starts zero, also
// where it reuses the pixels of one given back, and no two live blocks share
// a byte, whatever the order of taking and giving back and from how many
// threads. Through the GDI calls too: a new large bitmap shows no trace of
// one deleted before it.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "platform/software/pixelArena.h"
#include "surfaceFixture.h"

namespace {

struct block {
    uint8_t* bytes;
    uint64_t size;
    uint8_t mark;
};

bool allEqual(const uint8_t* bytes, uint64_t size, uint8_t value)
{
    return size == 0 || (bytes[0] == value && std::memcmp(bytes, bytes + 1, size - 1) == 0);
}

// Takes and gives back blocks in an order drawn from `seed`; each block is
// checked zero when taken, then filled with its own mark, which must still
// be whole when it is given back.
void takeAndGiveBack(uint32_t seed, int steps)
{
    std::mt19937 random(seed);
    std::vector<block> live;
    for (int step = 0; step < steps; ++step) {
        if (live.empty() || random() % 3 != 0) {
            // Mostly frame-sized, some past a 2 MiB page, a few above an arena's 64 MiB.
            uint64_t size = pixelArenaThreshold + random() % (random() % 4 ? 512u << 10 : 3u << 20);
            if (random() % 60 == 0)
                size = (uint64_t(65) << 20) + random() % 4096;
            auto* bytes = static_cast<uint8_t*>(allocateArenaPixels(size));
            ASSERT_NE(bytes, nullptr);
            ASSERT_EQ(reinterpret_cast<uintptr_t>(bytes) % 4096, 0u);
            ASSERT_TRUE(allEqual(bytes, size, 0)) << "a new block of " << size << " bytes is not zero";
            uint8_t mark = uint8_t(1 + random() % 255);
            std::memset(bytes, mark, size);
            live.push_back({bytes, size, mark});
        } else {
            size_t i = random() % live.size();
            ASSERT_TRUE(allEqual(live[i].bytes, live[i].size, live[i].mark)) << "a block was written by another";
            releaseArenaPixels(live[i].bytes, live[i].size);
            live.erase(live.begin() + long(i));
        }
    }
    for (const block& b : live) {
        ASSERT_TRUE(allEqual(b.bytes, b.size, b.mark));
        releaseArenaPixels(b.bytes, b.size);
    }
}

} // namespace

TEST(pixelArena, blocksStartZeroAndNeverOverlap)
{
    if (!pixelArenaAvailable())
        GTEST_SKIP() << "large surfaces use the ordinary allocator in this build";
    takeAndGiveBack(20261222, 300);
}

TEST(pixelArena, threadsTakeAndGiveBackAtOnce)
{
    if (!pixelArenaAvailable())
        GTEST_SKIP() << "large surfaces use the ordinary allocator in this build";
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 4; ++t)
        threads.emplace_back([t] { takeAndGiveBack(100 + t, 120); });
    for (std::thread& thread : threads)
        thread.join();
}

TEST(pixelArena, aNewLargeBitmapShowsNothingOfADeletedOne)
{
    // A small bitmap keeps the arena in use, so the second large one takes
    // the place of the first, between it and the end of the used part.
    memorySurface keeper(256, 256);
    keeper.setAll(0x00111111);
    {
        memorySurface first(400, 300);
        first.setAll(0x00ABCDEF);
    }
    memorySurface second(300, 400);
    for (uint32_t pixel : second.pixels())
        ASSERT_EQ(pixel, 0u);
    for (uint32_t pixel : keeper.pixels())
        ASSERT_EQ(pixel, 0x00111111u);
}
