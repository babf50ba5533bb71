// The displayer's life outside the animation: slot indexes, release on any
// state, loading again, and the displayers past the slot table.
#include <gtest/gtest.h>

#include <memory>

#include "tests/display/displayFixtures.h"
#include "tests/support/messageRecorder.h"

namespace {

// Checks what a gifDisplayer keeps, drops and refuses around its loads, using one-colour GIFs so
// that a single letter tells which file a frame came from. A displayer takes its slotIndex from
// the global nextDisplayerId when it is constructed, so the slot tests set that counter before
// making one. They leave it changed, and a test that expects particular indexes has to set it too.
std::vector<uint8_t> solidGif(uint16_t width, uint16_t height, uint8_t index)
{
    return gifWriter()
        .header()
        .screen({.width = width, .height = height, .globalTable = testPalette()})
        .image({.width = width, .height = height}, std::vector<uint8_t>(size_t(width) * height, index))
        .trailer()
        .bytes;
}

} // namespace

TEST(gifDisplayerState, slotIndexesAreTakenInOrderAndNeverReused)
{
    nextDisplayerId = 0;
    auto first = std::make_unique<gifDisplayer>(initialDecodeCapacity);
    auto second = std::make_unique<gifDisplayer>(initialDecodeCapacity);
    auto third = std::make_unique<gifDisplayer>(initialDecodeCapacity);
    EXPECT_EQ(first->slotIndex, 0);
    EXPECT_EQ(second->slotIndex, 1);
    EXPECT_EQ(third->slotIndex, 2);
    // Neither releasing nor destroying the second displayer gives index 1 back: the next one
    // constructed gets 3.
    second->releaseResources();
    second.reset();
    gifDisplayer fourth(initialDecodeCapacity);
    EXPECT_EQ(fourth.slotIndex, 3);
    EXPECT_EQ(fourth.zoom, 1);
    EXPECT_EQ(fourth.tickPeriod, 100);
    EXPECT_EQ(fourth.frameCount, 0);
    EXPECT_EQ(fourth.targetDc, nullptr);
}

TEST(gifDisplayerState, releaseIsHarmlessOnAnEmptyDisplayerAndTwice)
{
    gifDisplayer d(initialDecodeCapacity);
    d.releaseResources();
    d.releaseResources();
    EXPECT_EQ(d.indexBuffers.size(), 0u);
    EXPECT_EQ(d.snapshotDc, nullptr);
}

TEST(gifDisplayerState, loadsAgainAfterReleaseWithAnotherFileZoomAndPlace)
{
    testSurface window(8, 8);
    gifDisplayer d(initialDecodeCapacity);
    ASSERT_EQ(loadGif(d, solidGif(2, 1, 0), window.dc, 1, 1, 0, 0), 1);
    EXPECT_EQ(frameLetters(d, 0), std::vector<std::string>{"RR"});
    // Without a release in between, a second load changes nothing.
    EXPECT_EQ(loadGif(d, solidGif(1, 1, 1), window.dc, 1, 3, 2, 2), 1);
    EXPECT_EQ(d.zoom, 1);
    EXPECT_EQ(frameLetters(d, 0), std::vector<std::string>{"RR"});

    d.releaseResources();
    // After a release the new file, zoom and origin all take effect: one green pixel at zoom 2
    // becomes a 2 x 2 block of G.
    ASSERT_EQ(loadGif(d, solidGif(1, 1, 1), window.dc, 1, 2, 3, 4), 1);
    EXPECT_EQ(d.zoom, 2);
    EXPECT_EQ(d.originX, 3);
    EXPECT_EQ(d.originY, 4);
    EXPECT_EQ(d.frameCount, 1);
    EXPECT_EQ(frameLetters(d, 0), (std::vector<std::string>{"GG", "GG"}));
    d.releaseResources();
}

TEST(gifDisplayerState, displayersPastTheSlotTableLoadButAreNeverRegistered)
{
    // Starting one below the table size gives the first displayer the last valid index and the
    // second an index equal to gifAnimationSlots, one past the end of animationSlots.
    nextDisplayerId = gifAnimationSlots - 1;
    gifDisplayer last(initialDecodeCapacity);
    gifDisplayer beyond(initialDecodeCapacity);
    ASSERT_EQ(last.slotIndex, gifAnimationSlots - 1);
    ASSERT_EQ(beyond.slotIndex, gifAnimationSlots);

    testSurface window(2, 2);
    ASSERT_EQ(loadGif(beyond, solidGif(1, 1, 2), window.dc), 1);
    EXPECT_EQ(frameLetters(beyond, 0), std::vector<std::string>{"B"});
    // A load needs no slot, but the start is refused with 0, and neither the thread nor the table
    // may change. The slot of `last` is null as well, because that displayer is only constructed,
    // never started.
    EXPECT_EQ(beyond.startAnimation(), 0);
    EXPECT_EQ(animationThread, nullptr);
    for (gifDisplayer* slot : animationSlots)
        EXPECT_EQ(slot, nullptr);
    beyond.releaseResources();
    last.releaseResources();
    EXPECT_EQ(beyond.frameBitmaps[0], nullptr);
}
