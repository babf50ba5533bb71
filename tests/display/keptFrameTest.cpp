// A new play started from frame 0 as kept (gifFrameSequence::keepFirstFrame
// and restartFrom) gives the same canvas, and the same frames after it, as
// frame 0 built again; it is refused where the kept frame cannot stand in.
#include <gtest/gtest.h>

#include "tests/display/displayFixtures.h"

namespace {

// Each image's indices: its value, the first pixel in the next colour.
std::vector<uint8_t> cornerMarked(const testImageStep& s)
{
    std::vector<uint8_t> indices(size_t(s.width) * s.height, s.value);
    indices[0] = uint8_t((s.value + 1) % 5);
    return indices;
}

std::vector<uint32_t> canvasOf(const gifFrameSequence& sequence)
{
    const gifStandardCompositor& c = sequence.compositor;
    return std::vector<uint32_t>(c.pixels, c.pixels + c.pixelCount());
}

struct parsedStream {
    gifReader reader{initialDecodeCapacity};
    gifFrameSequence sequence;

    explicit parsedStream(const std::vector<uint8_t>& gif)
    {
        reader.rules = gifRules::standard;
        reader.parseStream(gif.data(), uint32_t(gif.size()));
        sequence.open(reader);
    }
};

} // namespace

TEST(keptFirstFrame, aPlayStartedFromItShowsWhatFrameZeroBuiltAgainShows)
{
    const struct {
        const char* what;
        std::vector<testImageStep> steps;
        bool kept; // whether frame 0 can be kept
    } cases[] = {
        {"frame 0 disposed to the background, sub-rectangles after",
         {{1, 0, 2, 2, 2, -1, 0}, {0, 2, 2, 1, 1, -1, 4}, {1, 1, 2, 2, 3, -1, 1}, {0, 0, 4, 3, 0, 1, 2}},
         true},
        {"frame 0 left in place, transparency after", {{0, 0, 4, 3, 1, -1, 0}, {1, 1, 3, 2, 1, 2, 1}}, true},
        {"frame 0 to be put back by disposal 3", {{0, 0, 4, 3, 3, -1, 0}, {1, 1, 2, 2, 1, -1, 1}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> gif = loopingTestStream(c.steps, 4, 3, cornerMarked);
        parsedStream played(gif), fresh(gif);
        gifFrameSequence& sequence = played.sequence;
        ASSERT_TRUE(sequence.next());
        sequence.compositor.takeChanged();
        gifKeptCanvas kept;
        ASSERT_EQ(sequence.keepFirstFrame(kept), c.kept);
        if (!c.kept) {
            EXPECT_TRUE(kept.pixels.empty());
            continue;
        }
        // One play to its end, following where the canvas changed.
        gifCanvasRect changedSince;
        while (sequence.next())
            growToInclude(changedSince, sequence.compositor.takeChanged().area);
        ASSERT_TRUE(sequence.restartFrom(kept, changedSince));
        ASSERT_TRUE(fresh.sequence.next());
        EXPECT_EQ(sequence.shownFrame, 0);
        EXPECT_EQ(canvasOf(sequence), canvasOf(fresh.sequence));
        for (size_t frame = 1; frame < c.steps.size(); ++frame) {
            SCOPED_TRACE(frame);
            ASSERT_TRUE(sequence.next());
            ASSERT_TRUE(fresh.sequence.next());
            EXPECT_EQ(canvasOf(sequence), canvasOf(fresh.sequence));
        }
    }
}

TEST(keptFirstFrame, itIsKeptOnlyFromFrameZeroAndPutBackOnlyOverATakenCanvasOfItsSize)
{
    const std::vector<uint8_t> gif =
        loopingTestStream({{0, 0, 4, 3, 1, -1, 0}, {1, 1, 2, 2, 1, -1, 1}}, 4, 3, cornerMarked);
    parsedStream played(gif);
    gifFrameSequence& sequence = played.sequence;
    gifKeptCanvas kept;
    EXPECT_FALSE(sequence.keepFirstFrame(kept)); // nothing shown yet
    ASSERT_TRUE(sequence.next());
    ASSERT_TRUE(sequence.keepFirstFrame(kept));
    ASSERT_TRUE(sequence.next());
    gifKeptCanvas other;
    EXPECT_FALSE(sequence.keepFirstFrame(other)); // frame 1 is shown
    // Frame 1's changes are not taken yet: putting frame 0 back would lose them.
    EXPECT_FALSE(sequence.restartFrom(kept, {0, 0, 4, 3}));
    EXPECT_EQ(sequence.shownFrame, 1);
    sequence.compositor.takeChanged();
    gifKeptCanvas smaller;
    smaller.pixels.assign(kept.pixels.begin(), kept.pixels.end() - 1);
    EXPECT_FALSE(sequence.restartFrom(smaller, {0, 0, 4, 3}));
    EXPECT_TRUE(sequence.restartFrom(kept, {0, 0, 4, 3}));
    EXPECT_EQ(sequence.shownFrame, 0);
    EXPECT_EQ(canvasOf(sequence), kept.pixels);
}
