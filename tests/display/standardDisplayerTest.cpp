// The displayer under standard rules, on the manual clock: each frame is
// built when the animation reaches it into the one frame bitmap, the window
// shows where the canvas is transparent, the plays are followed and the last
// frame stays. The ticks are called directly, as the animation thread would.
#include <gtest/gtest.h>

#include "platform/software/clock.h"
#include "tests/display/displayFixtures.h"
#include "tests/support/messageRecorder.h"

namespace {

// A 2 x 1 screen: red, then green, then blue over its left pixel only, each
// shown for 200 ms; the right pixel stays transparent.
// Three 200 ms frames of the left pixel: red, green, blue. `loops`: the loop
// extension's count (0: for ever), none when negative.
std::vector<uint8_t> leftPixelFrames(int32_t loops = -1)
{
    gifWriter w;
    w.header().screen({.width = 2, .height = 1, .globalTable = testPalette(), .backgroundIndex = 3});
    if (loops >= 0)
        w.loopForever(uint16_t(loops));
    for (uint8_t i = 0; i < 3; ++i)
        w.graphicControl({.delayTime = 20}).image({.width = 1, .height = 1}, {i});
    return w.trailer().bytes;
}

class standardDisplayer : public testing::Test {
protected:
    void SetUp() override
    {
        setManualClock(true);
        d.rules = gifRules::standard;
        ASSERT_EQ(loadGif(d, leftPixelFrames(), window.dc, 1, 2, 1, 0), 1);
        d.frameStartTick = GetTickCount();
    }
    void TearDown() override
    {
        d.releaseResources();
        setManualClock(false);
    }

    // One visit of the animation, then what the window shows at the animation.
    std::string tick()
    {
        d.drawTick();
        return joined(dcLetters(window.dc, 1, 0, 4, 2));
    }
    static std::string joined(const std::vector<std::string>& rows) { return rows[0] + "/" + rows[1]; }

    messageRecorder messages;
    testSurface window{6, 2};
    gifDisplayer d{initialDecodeCapacity};
};

} // namespace

TEST_F(standardDisplayer, buildsEachFrameWhenReachedIntoOneBitmap)
{
    EXPECT_EQ(d.frameCount, 3);
    EXPECT_EQ(d.currentFrame, 0);
    for (int32_t g = 1; g < gifFrameSlots; ++g)
        ASSERT_EQ(d.frameBitmaps[g], nullptr) << g;
    // Zoom 2 at (1, 0): the transparent right pixel shows the window.
    EXPECT_EQ(tick(), "RRSS/RRSS");
    advanceClock(199);
    EXPECT_EQ(tick(), "RRSS/RRSS");
    EXPECT_EQ(d.standardFrames.shownFrame, 0);
    advanceClock(1);
    tick(); // the time is up: frame 1 is built now, and drawn on the next visit
    EXPECT_EQ(d.standardFrames.shownFrame, 1);
    EXPECT_EQ(tick(), "GGSS/GGSS");
    EXPECT_EQ(d.currentFrame, 1);
}

TEST_F(standardDisplayer, followsThePlaysAndKeepsTheLastFrame)
{
    const struct {
        int32_t loops; // the loop extension's count; -1: none
        std::string shown; // the frame on the window after each 200 ms, from the load on
    } cases[] = {
        {-1, "RGBBBBB"},
        {1, "RGBRGBB"},
        {0, "RGBRGBR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loops);
        d.releaseResources();
        d.rules = gifRules::standard;
        ASSERT_EQ(loadGif(d, leftPixelFrames(c.loops), window.dc, 1, 2, 1, 0), 1);
        d.frameStartTick = GetTickCount(); // as startAnimation sets it
        std::string shown;
        for (size_t step = 0; step < c.shown.size(); ++step) {
            shown += tick()[0];
            advanceClock(200);
            tick();
        }
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(standardDisplayer, goesToAnyFrameForwardsOrBackAndTellsItsDelay)
{
    const struct {
        int32_t frame;
        std::string shown;
    } steps[] = {{2, "BBSS/BBSS"}, {0, "RRSS/RRSS"}, {1, "GGSS/GGSS"}, {7, "GGSS/GGSS"}, {-1, "GGSS/GGSS"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.frame);
        d.goToFrame(step.frame);
        d.frameStartTick = GetTickCount(); // the frame's full time, as a viewer restarts it
        EXPECT_EQ(tick(), step.shown);
    }
    EXPECT_EQ(d.delayOfFrame(1), 200u);
    EXPECT_EQ(d.delayOfFrame(3), 0u);
}
