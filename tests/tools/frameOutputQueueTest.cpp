// How many threads and frame slots render's output queue takes for frames
// of a size: every core for ordinary frames, fewer for frames so large that
// their copies would pass the queue's memory budget, one of each at least.
#include <gtest/gtest.h>

#include "tools/gifframes/frameOutputQueue.h"

namespace {

uint64_t memoryOf(const queueShape& shape, uint64_t pixels)
{
    return (uint64_t(shape.slots) * 2 + uint64_t(shape.threads)) * pixels * 4;
}

TEST(frameOutputQueue, largeFramesTakeFewerThreadsAndSlotsWithinTheBudget)
{
    struct shapeCase {
        int threads;
        uint64_t pixels;
        queueShape expected;
    };
    const shapeCase cases[] = {
        {15, 1280 * 720, {15, 17}},                // a screen recording: every core, two spare slots
        {1, 320 * 240, {1, 3}},                    // one thread asked for
        {0, 320 * 240, {1, 3}},                    // none asked for: one
        {15, 2048 * 2048, {9, 11}},                // 16 MiB frames: fewer threads
        {15, 4096 * 4096, {1, 3}},                 // 64 MiB frames: one thread, both spare slots
        {15, 8192 * 4096, {1, 1}},                 // 128 MiB frames: no spare slot
        {15, 8192 * 8192, {1, 1}},                 // the largest frame: one of each, over the budget
        {15, uint64_t(8192) * 8192 * 256, {1, 1}}, // past any frame render makes
    };
    for (const shapeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.threads) + " threads, " + std::to_string(c.pixels) + " pixels");
        const queueShape shape = queueShapeFor(c.threads, c.pixels);
        EXPECT_EQ(shape.threads, c.expected.threads);
        EXPECT_EQ(shape.slots, c.expected.slots);
        if (c.pixels < uint64_t(8192) * 8192) {
            EXPECT_LE(memoryOf(shape, c.pixels), queueMemoryBudget);
        }
    }
}

} // namespace
