// Surfaces that could not be made: a memory context whose bitmap was refused
// still holds the platform's shared 1 x 1 stock bitmap, which must never be
// drawn into nor read from, or one window pixel would reach every later
// displayer's frames.
#include <gtest/gtest.h>

#include "platform/software/surfaceAccess.h"
#include "tests/display/displayFixtures.h"
#include "tests/support/messageRecorder.h"

namespace {

// The pixel of the stock bitmap, as every new memory context shows it.
COLORREF stockPixel()
{
    HDC dc = CreateCompatibleDC(nullptr);
    COLORREF pixel = GetPixel(dc, 0, 0);
    DeleteDC(dc);
    return pixel;
}

// A 2 x 1 strip: red kept (disposal 1), then green cleared (disposal 2), then blue.
std::vector<uint8_t> keptThenCleared()
{
    gifWriter w;
    w.header().screen({.width = 2, .height = 1, .globalTable = testPalette(), .backgroundIndex = 3});
    w.graphicControl({.disposalMethod = 1}).image({.width = 2, .height = 1}, {0, 0});
    w.graphicControl({.disposalMethod = 2}).image({.width = 1, .height = 1}, {1});
    w.image({.left = 1, .width = 1, .height = 1}, {2});
    return w.trailer().bytes;
}

struct limitCase {
    const char* name;
    uint64_t perSurface; // bytes one surface may have
    uint64_t extraTotal; // bytes all surfaces may have beyond what is in use before the load
};

} // namespace

TEST(failedSurfaces, theStockBitmapIsNeverWrittenNorShown)
{
    // The window is 4 x 2 with the marker at (0, 0); the animation sits at
    // (2, 1): the snapshot is 4 x 2 (32 bytes), each frame 2 x 1 (8 bytes).
    const limitCase cases[] = {
        {"the snapshot is refused", 16, 1000},
        {"the working canvas of disposal 2 is refused", 1000, 32 + 3 * 8},
        {"every frame is refused", 4, 1000},
    };
    messageRecorder quiet;
    stockPixel(); // the stock bitmap exists before the count is taken
    for (const limitCase& c : cases) {
        SCOPED_TRACE(c.name);
        testSurface window(4, 2, 0, 0);
        setSurfaceMemoryLimits(c.perSurface, surfaceBytesInUse() + c.extraTotal);
        gifDisplayer d(initialDecodeCapacity);
        loadGif(d, keptThenCleared(), window.dc, 1, 1, 2, 1);
        for (d.currentFrame = 0; d.currentFrame < d.frameCount; ++d.currentFrame)
            d.drawTick();
        setSurfaceMemoryLimits(uint64_t(256) << 20, uint64_t(2) << 30);
        EXPECT_EQ(stockPixel(), RGB(0, 0, 0));
        // Where a frame was refused the window keeps its own content.
        for (int32_t g = 0; g < d.frameCount; ++g) {
            if (!d.frameBitmaps[g]) {
                EXPECT_EQ(dcLetters(window.dc, 2, 1, 2, 1), std::vector<std::string>{"SS"}) << g;
            }
        }
        d.releaseResources();
    }
}
