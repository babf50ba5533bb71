// What the window shows of an animation under standard rules, tick after
// tick, against the RGBA canvas of a frame sequence of its own: each opaque
// canvas pixel as a zoom x zoom square, the window's own content wherever the
// canvas is transparent. At zoom 1 the displayer composites in the surface's
// layout over the window's content, at other zooms it converts an RGBA
// canvas: both must give the same picture, wherever the animation is placed.
#include <gtest/gtest.h>

#include "frames/frameSequence.h"
#include "frames/rgbaPixel.h"
#include "platform/software/clock.h"
#include "tests/display/displayFixtures.h"
#include "tests/display/repeatedImages.h"
#include "tests/support/messageRecorder.h"

namespace {

// An image's indices value, value + 1, .. (modulo the six test colours),
// so a transparent index leaves holes inside the image.
std::vector<uint8_t> countingIndices(const testImageStep& s)
{
    std::vector<uint8_t> indices(size_t(s.width) * s.height);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = uint8_t((s.value + i) % 6);
    return indices;
}

std::vector<uint8_t> loopingGif(const std::vector<testImageStep>& steps, uint16_t width = 4, uint16_t height = 3)
{
    return loopingTestStream(steps, width, height, countingIndices);
}

// A window whose every pixel differs, so a background put back from the
// wrong place shows.
void paintPattern(const testSurface& window)
{
    for (int32_t y = 0; y < window.height; ++y)
        for (int32_t x = 0; x < window.width; ++x)
            SetPixel(window.dc, x, y, RGB(20 * x + 5, 30 * y + 5, 77));
}

std::vector<COLORREF> windowPixels(const testSurface& window)
{
    std::vector<COLORREF> pixels;
    for (int32_t y = 0; y < window.height; ++y)
        for (int32_t x = 0; x < window.width; ++x)
            pixels.push_back(GetPixel(window.dc, x, y));
    return pixels;
}

struct placement {
    int32_t zoom, x, y;
};

// `window` (`width` pixels a row, as it was before the animation) with
// `canvas` (the screen's RGBA pixels) over it at the placement.
std::vector<COLORREF> expectedPicture(std::vector<COLORREF> window, int32_t width,
                                      const gifStandardCompositor& canvas, const placement& at)
{
    for (int32_t y = 0; y < int32_t(window.size()) / width; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const int64_t column = (x - at.x) / at.zoom, row = (y - at.y) / at.zoom;
            if (x < at.x || y < at.y || column >= canvas.width || row >= canvas.height)
                continue;
            const uint32_t pixel = canvas.pixels[size_t(row) * canvas.width + size_t(column)];
            uint8_t bytes[4];
            rgbaBytes(pixel, bytes);
            if (rgbaOpaque(pixel))
                window[size_t(y) * width + x] = RGB(bytes[0], bytes[1], bytes[2]);
        }
    return window;
}

// Plays `gif` on a patterned window at the placement for `ticks` ticks,
// checking the window after each against a frame sequence of its own
// (`referencePaintsWhole`: one that paints every image whole, never only
// where it differs from the image before).
void playAgainstReference(const std::vector<uint8_t>& gif, const placement& at, int32_t windowWidth,
                          int32_t windowHeight, size_t ticks, bool referencePaintsWhole = false)
{
    messageRecorder quiet;
    gifReader reader(initialDecodeCapacity);
    reader.rules = gifRules::standard;
    reader.parseStream(gif.data(), uint32_t(gif.size()));
    gifFrameSequence reference;
    reference.open(reader);

    testSurface window(windowWidth, windowHeight);
    paintPattern(window);
    const std::vector<COLORREF> before = windowPixels(window);
    gifDisplayer d(initialDecodeCapacity);
    d.rules = gifRules::standard;
    ASSERT_EQ(loadGif(d, gif, window.dc, 1, at.zoom, at.x, at.y), 1);
    d.frameStartTick = GetTickCount();
    for (size_t tick = 0; tick < ticks; ++tick) {
        SCOPED_TRACE(tick);
        if (referencePaintsWhole)
            reference.compositor.forgetLastImage();
        if (!reference.next()) {
            reference.reset();
            reference.next();
        }
        advanceClock(100);
        d.drawTick();
        ASSERT_EQ(windowPixels(window), expectedPicture(before, windowWidth, reference.compositor, at));
    }
    d.releaseResources();
}

} // namespace

TEST(standardWindowPicture, everyZoomAndPlacementShowsTheCanvasOverTheWindow)
{
    const struct {
        const char* what;
        std::vector<testImageStep> steps;
    } cases[] = {
        {"sub-rectangles with holes", {{0, 0, 4, 3, 1, -1, 0}, {1, 1, 3, 2, 1, 2, 1}, {0, 2, 2, 1, 1, 4, 3}}},
        {"disposal 2 shows the window again",
         {{0, 0, 3, 2, 2, -1, 0}, {1, 1, 3, 2, 2, 5, 1}, {2, 0, 2, 3, 1, -1, 2}}},
        {"disposal 3 puts back what was under",
         {{0, 0, 4, 3, 1, 3, 4}, {1, 0, 2, 3, 3, -1, 1}, {0, 1, 4, 1, 3, 0, 2}, {3, 0, 1, 3, 1, -1, 0}}},
        {"images past the screen's edge are clipped",
         {{2, 1, 5, 4, 2, 1, 0}, {3, 2, 2, 2, 1, -1, 5}, {9, 9, 2, 2, 2, -1, 0}}},
    };
    const placement placements[] = {{1, 0, 0}, {1, 3, 2}, {1, -2, -1}, {2, 1, 1}, {2, -3, 0}};
    setManualClock(true);
    for (const auto& c : cases)
        for (const placement& at : placements) {
            SCOPED_TRACE(std::string(c.what) + ", zoom " + std::to_string(at.zoom) + " at " +
                         std::to_string(at.x) + "," + std::to_string(at.y));
            // Three plays and a frame: each tick shows the frame built
            // last, and a play after the second starts from what the
            // displayer kept of frame 0.
            playAgainstReference(loopingGif(c.steps), at, 12, 8, 3 * c.steps.size() + 2);
        }
    setManualClock(false);
}

// Rows wider than the 64-pixel blocks a new play's frame 0 is compared in,
// from the left (blocks ending at 63, 127) and from the right (starting at
// 86, 22): pixels that differ on either side of those edges, and at the
// rows' ends.
TEST(standardWindowPicture, aNewPlayShowsWhereFrameZeroDiffersFromTheLastFrame)
{
    const std::vector<testImageStep> steps = {{0, 0, 150, 3, 1, -1, 0}, {63, 0, 2, 1, 1, -1, 0},
                                              {85, 1, 2, 1, 1, -1, 0},  {127, 2, 1, 1, 1, -1, 5},
                                              {149, 2, 1, 1, 1, -1, 2}, {0, 2, 1, 1, 1, -1, 4}};
    setManualClock(true);
    for (const placement& at : {placement{1, 0, 0}, placement{1, 5, 1}, placement{2, 3, 0}}) {
        SCOPED_TRACE("zoom " + std::to_string(at.zoom) + " at " + std::to_string(at.x) + "," +
                     std::to_string(at.y));
        playAgainstReference(loopingGif(steps, 150, 3), at, 310, 7, 3 * steps.size() + 2);
    }
    setManualClock(false);
}

// Images that repeat the one before, painted only where their indices
// differ, over plays that start again from the kept frame 0.
TEST(standardWindowPicture, imagesPaintedOnlyWhereTheyDifferShowAsImagesPaintedWhole)
{
    const size_t frames = 19;
    setManualClock(true);
    for (const uint32_t colours : {4u, 256u})
        for (const placement& at : {placement{1, 0, 0}, placement{1, 3, 2}, placement{2, 1, 1}}) {
            SCOPED_TRACE(std::to_string(colours) + " colours, zoom " + std::to_string(at.zoom) + " at " +
                         std::to_string(at.x) + "," + std::to_string(at.y));
            playAgainstReference(repeatedImagesGif(colours), at, 150, 45, 3 * frames + 2, true);
        }
    setManualClock(false);
}
