// The arenas that hold large surfaces' pixels: every block starts zero, also
// where it reuses the pixels of one given back, and no two live blocks share
// a byte, whatever the order of taking and giving back and from how many
// threads. Through the GDI calls too: a new large bitmap shows no trace of
// one deleted before it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "platform/core/pixelArena.h"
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

// A block's end given back alone: the rest of the block keeps its bytes,
// the pages given back serve the next block (zero again), and only arena
// memory is said to lie in an arena.
TEST(pixelArena, theEndOfABlockGoesBackAlone)
{
    if (!pixelArenaAvailable())
        GTEST_SKIP() << "large surfaces use the ordinary allocator in this build";
    constexpr uint64_t size = 64 * 4096, kept = 16 * 4096;
    auto* bytes = static_cast<uint8_t*>(allocateArenaPixels(size));
    ASSERT_NE(bytes, nullptr);
    std::memset(bytes, 0x77, size);
    releaseArenaPixels(bytes + kept, size - kept);
    auto* next = static_cast<uint8_t*>(allocateArenaPixels(size - kept));
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(allEqual(next, size - kept, 0));
    EXPECT_TRUE(allEqual(bytes, kept, 0x77)) << "the part kept was written by the next block";
    EXPECT_TRUE(inPixelArena(bytes) && inPixelArena(bytes + kept - 1) && inPixelArena(next));
    std::vector<uint8_t> heap(size);
    EXPECT_FALSE(inPixelArena(heap.data()));
    EXPECT_FALSE(inPixelArena(nullptr));
    releaseArenaPixels(next, size - kept);
    releaseArenaPixels(bytes, kept);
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

// A large bitmap made where a deleted one lay reads as zero wherever its
// first drawing leaves it, whatever that drawing is: a copy, fill or image
// over part of it, or one that reads it (a copy within it, GetPixel); and a
// drawing over all of it shows only what it drew.
TEST(pixelArena, aNewLargeBitmapReadsAsZeroWhereverItsFirstDrawingLeavesIt)
{
    constexpr int width = 200, height = 120; // past the arena's threshold
    constexpr uint32_t drawn = 0x00123456;
    memorySurface keeper(256, 256);
    memorySurface source(width, height);
    source.setAll(drawn);
    struct image {
        BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), width, -height, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
        RGBQUAD colours[256]{};
        std::vector<uint8_t> indices = std::vector<uint8_t>(size_t(width) * height, 1);
        const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(this); }
    } picture;
    picture.colours[1] = RGBQUAD{0x56, 0x34, 0x12, 0};
    HBRUSH brush = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
    struct drawingCase {
        const char* name;
        RECT expectedDrawn; // where the drawing shows; zero elsewhere
        std::function<void(memorySurface&)> draw;
    };
    const drawingCase cases[] = {
        {"nothing drawn", {0, 0, 0, 0}, [](memorySurface&) {}},
        {"a copy over part",
         {10, 5, 60, 40},
         [&](memorySurface& s) { BitBlt(s.dc, 10, 5, 50, 35, source.dc, 0, 0, SRCCOPY); }},
        {"a copy over all",
         {0, 0, width, height},
         [&](memorySurface& s) { BitBlt(s.dc, 0, 0, width, height, source.dc, 0, 0, SRCCOPY); }},
        {"a copy reaching past the bottom edge",
         {0, 1, width, height},
         [&](memorySurface& s) { BitBlt(s.dc, 0, 1, width, height, source.dc, 0, 0, SRCCOPY); }},
        {"a fill over part",
         {0, 0, width, 7},
         [&](memorySurface& s) {
             RECT r{0, 0, width, 7};
             FillRect(s.dc, &r, brush);
         }},
        {"a fill over all",
         {0, 0, width, height},
         [&](memorySurface& s) {
             RECT r{-5, -5, width + 5, height + 5};
             FillRect(s.dc, &r, brush);
         }},
        {"an image over part",
         {3, 0, width, height},
         [&](memorySurface& s) {
             StretchDIBits(s.dc, 3, 0, width, height, 0, 0, width, height, picture.indices.data(), picture.info(),
                           DIB_RGB_COLORS, SRCCOPY);
         }},
        {"an image over all",
         {0, 0, width, height},
         [&](memorySurface& s) {
             StretchDIBits(s.dc, 0, 0, width, height, 0, 0, width, height, picture.indices.data(), picture.info(),
                           DIB_RGB_COLORS, SRCCOPY);
         }},
        {"an image of fewer scan lines than its rectangle",
         {0, 0, width, height - 2},
         [&](memorySurface& s) {
             SetDIBitsToDevice(s.dc, 0, 0, width, height, 0, 0, 2, height - 2, picture.indices.data(),
                               picture.info(), DIB_RGB_COLORS);
         }},
        {"an image ORed over all",
         {0, 0, 0, 0},
         [&](memorySurface& s) {
             StretchDIBits(s.dc, 0, 0, width, height, 0, 0, width, height, picture.indices.data(), picture.info(),
                           DIB_RGB_COLORS, SRCAND);
         }},
        {"a copy within itself",
         {0, 0, 0, 0},
         [](memorySurface& s) { BitBlt(s.dc, 0, 0, width, height, s.dc, 1, 1, SRCCOPY); }},
        {"a pixel read", {0, 0, 0, 0}, [](memorySurface& s) { EXPECT_EQ(GetPixel(s.dc, 5, 5), RGB(0, 0, 0)); }},
    };
    for (const drawingCase& c : cases) {
        SCOPED_TRACE(c.name);
        {
            memorySurface before(width, height);
            before.setAll(0x00ABCDEF);
        }
        memorySurface s(width, height);
        c.draw(s);
        std::vector<uint32_t> expected(size_t(width) * height, 0);
        for (int y = c.expectedDrawn.top; y < c.expectedDrawn.bottom; ++y)
            for (int x = c.expectedDrawn.left; x < c.expectedDrawn.right; ++x)
                expected[size_t(y) * width + x] = drawn;
        EXPECT_EQ(s.pixels(), expected);
    }
    DeleteObject(brush);
}
