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
#include "tests/support/messageRecorder.h"

namespace {

constexpr int32_t windowWidth = 12, windowHeight = 8;

// One image of a 4 x 3 screen: indices first, first + 1, .. (modulo the six
// test colours), so a transparent index leaves holes inside the image.
struct step {
    uint16_t left, top, width, height;
    uint8_t disposal;
    int transparentIndex; // -1: none
    uint8_t first;
};

std::vector<uint8_t> loopingGif(const std::vector<step>& steps)
{
    gifWriter w;
    w.header().screen({.width = 4, .height = 3, .globalTable = testPalette(), .backgroundIndex = 3});
    w.loopForever(0);
    for (const step& s : steps) {
        w.graphicControl({.disposalMethod = s.disposal,
                          .transparencyFlag = uint8_t(s.transparentIndex >= 0),
                          .delayTime = 10,
                          .transparentIndex = uint8_t(s.transparentIndex < 0 ? 0 : s.transparentIndex)});
        std::vector<uint8_t> indices(size_t(s.width) * s.height);
        for (size_t i = 0; i < indices.size(); ++i)
            indices[i] = uint8_t((s.first + i) % 6);
        w.image({.left = s.left, .top = s.top, .width = s.width, .height = s.height}, indices);
    }
    return w.trailer().bytes;
}

// A window whose every pixel differs, so a background put back from the
// wrong place shows.
void paintPattern(HDC dc)
{
    for (int32_t y = 0; y < windowHeight; ++y)
        for (int32_t x = 0; x < windowWidth; ++x)
            SetPixel(dc, x, y, RGB(20 * x + 5, 30 * y + 5, 77));
}

std::vector<COLORREF> windowPixels(HDC dc)
{
    std::vector<COLORREF> pixels;
    for (int32_t y = 0; y < windowHeight; ++y)
        for (int32_t x = 0; x < windowWidth; ++x)
            pixels.push_back(GetPixel(dc, x, y));
    return pixels;
}

struct placement {
    int32_t zoom, x, y;
};

// `window` (as it was before the animation) with `canvas` (the screen's RGBA
// pixels) over it at the placement.
std::vector<COLORREF> expectedPicture(std::vector<COLORREF> window, const gifStandardCompositor& canvas,
                                      const placement& at)
{
    for (int32_t y = 0; y < windowHeight; ++y)
        for (int32_t x = 0; x < windowWidth; ++x) {
            const int64_t column = (x - at.x) / at.zoom, row = (y - at.y) / at.zoom;
            if (x < at.x || y < at.y || column >= canvas.width || row >= canvas.height)
                continue;
            const uint32_t pixel = canvas.canvas[size_t(row) * canvas.width + size_t(column)];
            uint8_t bytes[4];
            rgbaBytes(pixel, bytes);
            if (rgbaOpaque(pixel))
                window[size_t(y) * windowWidth + x] = RGB(bytes[0], bytes[1], bytes[2]);
        }
    return window;
}

} // namespace

TEST(standardWindowPicture, everyZoomAndPlacementShowsTheCanvasOverTheWindow)
{
    const struct {
        const char* what;
        std::vector<step> steps;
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
            SCOPED_TRACE(std::string(c.what) + ", zoom " + std::to_string(at.zoom) + " at " + std::to_string(at.x) +
                         "," + std::to_string(at.y));
            const std::vector<uint8_t> gif = loopingGif(c.steps);
            messageRecorder quiet;
            gifReader reader(initialDecodeCapacity);
            reader.rules = gifRules::standard;
            reader.parseStream(gif.data(), uint32_t(gif.size()));
            gifFrameSequence reference;
            reference.open(reader);

            testSurface window(windowWidth, windowHeight);
            paintPattern(window.dc);
            const std::vector<COLORREF> before = windowPixels(window.dc);
            gifDisplayer d(initialDecodeCapacity);
            d.rules = gifRules::standard;
            ASSERT_EQ(loadGif(d, gif, window.dc, 1, at.zoom, at.x, at.y), 1);
            d.frameStartTick = GetTickCount();
            // Two plays and a frame: each tick shows the frame built last.
            for (size_t tick = 0; tick < 2 * c.steps.size() + 1; ++tick) {
                SCOPED_TRACE(tick);
                if (!reference.next()) {
                    reference.reset();
                    reference.next();
                }
                advanceClock(100);
                d.drawTick();
                ASSERT_EQ(windowPixels(window.dc), expectedPicture(before, reference.compositor, at));
            }
            d.releaseResources();
        }
    setManualClock(false);
}
