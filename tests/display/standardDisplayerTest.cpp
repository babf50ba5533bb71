// The displayer under standard rules, on the manual clock: each frame is
// built when the animation reaches it into the one frame bitmap, the window
// shows where the canvas is transparent, the plays are followed and the last
// frame stays. The ticks are called directly, as the animation thread would.
#include <gtest/gtest.h>

#include "frames/rgbaPixel.h"
#include "platform/software/clock.h"
#include "platform/software/surfaceAccess.h"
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
    EXPECT_EQ(d.standardFrames.sequence.shownFrame, 0);
    advanceClock(1);
    tick(); // the time is up: frame 1 is built now, and drawn on the next visit
    EXPECT_EQ(d.standardFrames.sequence.shownFrame, 1);
    EXPECT_EQ(tick(), "GGSS/GGSS");
    EXPECT_EQ(d.currentFrame, 1);
}

TEST_F(standardDisplayer, followsThePlaysAndKeepsTheLastFrame)
{
    const struct {
        int32_t loops;     // the loop extension's count; -1: none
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

// Every play shows the first play's frames, at zoom 1 (where a new play
// starts from frame 0 as kept) and 2, after the loop restarts and after a
// jump back to frame 0 (Home in play): here a first image that covers the
// screen is put back by disposal 3, so the canvas beside the second image
// is transparent again and the window shows.
TEST(standardDisplayerReplay, everyPlayShowsTheFirstPlaysFrames)
{
    gifWriter w;
    w.header().screen({.width = 2, .height = 1, .globalTable = testPalette(), .backgroundIndex = 3}).loopForever();
    w.graphicControl({.disposalMethod = 3, .delayTime = 20}).image({.width = 2, .height = 1}, {0, 1});
    w.graphicControl({.disposalMethod = 1, .delayTime = 20}).image({.width = 1, .height = 1}, {2});
    w.graphicControl({.delayTime = 20}).image({.left = 1, .width = 1, .height = 1}, {4});
    const std::vector<uint8_t> gif = w.trailer().bytes;
    setManualClock(true);
    const struct {
        gifRules rules;
        int32_t zoom;
    } cases[] = {{gifRules::standard, 1}, {gifRules::standard, 2}, {gifRules::gif89a, 1}};
    for (const auto& c : cases) {
        const gifRules rules = c.rules;
        const int32_t zoom = c.zoom;
        SCOPED_TRACE(std::string(gifRulesName(rules)) + ", zoom " + std::to_string(zoom));
        messageRecorder quiet;
        testSurface window(6, 2);
        gifDisplayer d(initialDecodeCapacity);
        d.rules = rules;
        ASSERT_EQ(loadGif(d, gif, window.dc, 1, zoom, 0, 0), 1);
        d.frameStartTick = GetTickCount();
        // The screen's two pixels as the window shows them, frame after frame.
        auto shown = [&] {
            d.drawTick();
            const std::string row = dcLetters(window.dc, 0, 0, 2 * zoom, 1)[0];
            return std::string{row[0], row[size_t(zoom)]};
        };
        std::string plays;
        for (int frame = 0; frame < 9; ++frame) {
            plays += shown() + " ";
            advanceClock(200);
            d.drawTick();
        }
        EXPECT_EQ(plays, "RG BS BY RG BS BY RG BS BY ");
        d.goToFrame(0);
        d.frameStartTick = GetTickCount();
        std::string again;
        for (int frame = 0; frame < 3; ++frame) {
            again += shown() + " ";
            advanceClock(200);
            d.drawTick();
        }
        EXPECT_EQ(again, "RG BS BY ") << "after going back to frame 0";
        d.releaseResources();
    }
    setManualClock(false);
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

namespace {

// The frame bitmap's pixels, rows top-down.
std::vector<uint32_t> bitmapPixels(HBITMAP bitmap, int32_t width, int32_t height)
{
    std::vector<uint32_t> pixels;
    accessBitmapPixels(bitmap, false, [&](const surfacePixels& surface) {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                pixels.push_back(surface.pixels[size_t(y) * surface.pitch + x]);
    });
    return pixels;
}

// What the frame bitmap must hold for the canvas as it stands, painted whole:
// each opaque canvas pixel as a zoom x zoom square, the snapshot elsewhere.
std::vector<uint32_t> repaintedWhole(const gifDisplayer& d)
{
    const gifStandardCompositor& c = d.standardFrames.sequence.compositor;
    const int32_t width = int32_t(c.width) * d.zoom, height = int32_t(c.height) * d.zoom;
    std::vector<uint32_t> under;
    accessBitmapPixels(d.snapshotBitmap, false, [&](const surfacePixels& surface) {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                under.push_back(surface.pixels[size_t(y + d.originY) * surface.pitch + x + d.originX]);
    });
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t pixel = c.pixels[size_t(y / d.zoom) * c.width + x / d.zoom];
            if (rgbaOpaque(pixel))
                under[size_t(y) * width + x] = rgbaToSurfacePixel(pixel);
        }
    return under;
}

// An image in its one colour.
std::vector<uint8_t> oneColour(const testImageStep& s)
{
    return std::vector<uint8_t>(size_t(s.width) * s.height, s.value);
}

// The same with the first pixel in the next colour, so frames that repaint
// every pixel in one colour still differ from one another.
std::vector<uint8_t> ownCorner(const testImageStep& s)
{
    std::vector<uint8_t> indices = oneColour(s);
    indices[0] = uint8_t((s.value + 1) % 5);
    return indices;
}

} // namespace

// The frame bitmap is brought up to date only where the canvas changed: after
// every frame of two plays it still equals the canvas painted whole over the
// snapshot, whatever the images' rectangles, disposals and transparency.
TEST(standardDisplayerFrames, repaintingWhatChangedEqualsRepaintingTheWhole)
{
    const struct {
        const char* what;
        std::vector<testImageStep> steps;
    } cases[] = {
        {"sub-rectangles left as they are",
         {{0, 0, 4, 3, 0, -1, 0}, {1, 1, 2, 1, 0, -1, 1}, {3, 2, 1, 1, 0, -1, 2}}},
        {"disposal 2 clears where the window shows",
         {{1, 0, 2, 2, 2, -1, 0}, {0, 1, 2, 2, 2, -1, 1}, {2, 2, 2, 1, 0, -1, 2}}},
        {"disposal 3 puts back what was under",
         {{0, 0, 4, 3, 0, -1, 4}, {1, 1, 2, 2, 3, -1, 1}, {0, 0, 1, 1, 3, -1, 2}, {3, 0, 1, 3, 0, -1, 0}}},
        {"images all transparent, or past the screen, change nothing",
         {{0, 0, 4, 3, 0, -1, 1}, {0, 0, 4, 3, 0, 3, 3}, {9, 9, 2, 2, 2, -1, 0}, {2, 1, 1, 1, 0, -1, 2}}},
    };
    setManualClock(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messageRecorder quiet;
        testSurface window(12, 8);
        gifDisplayer d(initialDecodeCapacity);
        d.rules = gifRules::standard;
        ASSERT_EQ(loadGif(d, loopingTestStream(c.steps, 4, 3, oneColour), window.dc, 1, 2, 1, 1), 1);
        d.frameStartTick = GetTickCount();
        for (size_t frame = 0; frame < 2 * c.steps.size(); ++frame) {
            SCOPED_TRACE(frame);
            ASSERT_EQ(bitmapPixels(d.frameBitmaps[0], 8, 6), repaintedWhole(d));
            advanceClock(100);
            d.drawTick();
        }
        d.releaseResources();
    }
    setManualClock(false);
}

namespace {

// The w x h pixels at (x, y) of the window's bitmap, rows top-down, read
// without counting as a change (which would make the next copy copy all).
std::vector<uint32_t> windowPixels(HBITMAP window, int32_t x, int32_t y, int32_t w, int32_t h)
{
    std::vector<uint32_t> pixels;
    accessBitmapPixels(window, false, [&](const surfacePixels& surface) {
        for (int32_t row = 0; row < h; ++row)
            for (int32_t column = 0; column < w; ++column)
                pixels.push_back(surface.pixels[size_t(row + y) * surface.pitch + size_t(column + x)]);
    });
    return pixels;
}

} // namespace

// At zoom 1 the compositor paints straight into the frame bitmap's own
// pixels (a DIB section), which the window is copied from every tick by the
// same StretchBlt: each frame still reaches the window whole, over plays
// that start again from the frame 0 kept, and frames compared with the one
// before; and the bitmap goes only once the compositor lets go of it.
TEST(standardDisplayerFrames, atZoomOneTheCanvasIsTheFrameBitmapsOwnPixels)
{
    const struct {
        const char* what;
        std::vector<testImageStep> steps;
    } cases[] = {
        {"sub-rectangles, disposals 2 and 3, transparency",
         {{1, 0, 2, 2, 2, -1, 0}, {0, 0, 4, 3, 0, -1, 4}, {1, 1, 2, 2, 3, -1, 1}, {0, 0, 4, 3, 0, 1, 2}}},
        {"frames that repaint every pixel",
         {{0, 0, 4, 3, 0, -1, 0}, {0, 0, 4, 3, 1, -1, 1}, {0, 0, 4, 3, 1, -1, 1}}},
    };
    setManualClock(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messageRecorder quiet;
        testSurface window(8, 6);
        gifDisplayer d(initialDecodeCapacity);
        d.rules = gifRules::standard;
        ASSERT_EQ(loadGif(d, loopingTestStream(c.steps, 4, 3, ownCorner), window.dc, 1, 1, 2, 1), 1);
        BITMAP frame{};
        ASSERT_EQ(GetObjectW(d.frameBitmaps[0], sizeof frame, &frame), int(sizeof frame));
        EXPECT_NE(frame.bmBits, nullptr);
        EXPECT_EQ(d.standardFrames.sequence.compositor.pixels, frame.bmBits);
        EXPECT_TRUE(d.standardFrames.sequence.compositor.ownPixels.empty());
        d.frameStartTick = GetTickCount();
        for (size_t tick = 0; tick < 3 * c.steps.size(); ++tick) {
            SCOPED_TRACE(tick);
            const std::vector<uint32_t> shown = bitmapPixels(d.frameBitmaps[0], 4, 3);
            ASSERT_EQ(shown, std::vector<uint32_t>(d.standardFrames.sequence.compositor.pixels,
                                                   d.standardFrames.sequence.compositor.pixels + 12));
            advanceClock(100);
            d.drawTick(); // copies the frame shown, then builds the next
            ASSERT_EQ(windowPixels(window.bitmap, 2, 1, 4, 3), shown);
        }
        d.releaseResources();
        EXPECT_EQ(d.standardFrames.sequence.compositor.pixels, nullptr);
        EXPECT_EQ(d.standardFrames.frameBits(), nullptr);
    }
    setManualClock(false);
}

// A stream with no image to show gives no frame bitmap, yet keeps its canvas
// of the logical screen, moved out of the bitmap before it went.
TEST(standardDisplayerFrames, atZoomOneNoFramesKeepTheCanvasInTheCompositorsMemory)
{
    const std::vector<uint8_t> noImages =
        gifWriter().header().screen({.width = 3, .height = 2, .globalTable = testPalette()}).trailer().bytes;
    messageRecorder quiet;
    testSurface window(8, 6);
    gifDisplayer d(initialDecodeCapacity);
    d.rules = gifRules::standard;
    loadGif(d, noImages, window.dc, 1, 1, 0, 0);
    EXPECT_EQ(d.frameCount, 0);
    EXPECT_EQ(d.frameBitmaps[0], nullptr);
    EXPECT_EQ(d.standardFrames.frameBits(), nullptr);
    const gifStandardCompositor& c = d.standardFrames.sequence.compositor;
    EXPECT_EQ(c.pixelCount(), 6u);
    EXPECT_EQ(c.pixels, c.ownPixels.data());
    d.releaseResources();
}
