// The painter on its own: interlaced rows found from their image row, and a
// large image painted in bands (interlaced, transparent, of a width that
// needs padding, zoomed and cut by the logical screen) landing exactly where
// each pixel's square belongs.
#include <gtest/gtest.h>

#include <vector>

#include "display/framePainter.h"
#include "tests/display/displayFixtures.h"

namespace {

using namespace testColor;

TEST(framePainter, theStoredRowOfAnImageRowUndoesTheInterlacing)
{
    for (uint32_t height : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 12u, 13u, 16u, 17u, 100u, 601u}) {
        SCOPED_TRACE(height);
        std::vector<bool> seen(height, false);
        for (uint32_t stored = 0; stored < height; ++stored) {
            uint32_t row = interlacedImageRow(stored, height);
            ASSERT_LT(row, height);
            EXPECT_FALSE(seen[row]);
            seen[row] = true;
            EXPECT_EQ(interlacedStoredRow(row, height), stored);
        }
    }
}

TEST(framePainter, aLargeImageLandsPixelForPixelAcrossItsBands)
{
    // 1021 wide (rows padded to 1024) and 600 high: several bands.
    const uint32_t width = 1021, height = 600;
    std::vector<uint8_t> indices(size_t(width) * height);
    for (uint32_t stored = 0; stored < height; ++stored)
        for (uint32_t x = 0; x < width; ++x)
            indices[size_t(stored) * width + x] = uint8_t((x / 9 + stored * 7) % 6);
    std::vector<COLORREF> palette(256, zero);
    const COLORREF colours[] = {red, green, blue, white, yellow, cyan};
    for (int i = 0; i < 6; ++i)
        palette[size_t(i)] = colours[i];

    struct paintCase {
        const char* name;
        int32_t zoom;
        bool interlaced, transparent;
    };
    const paintCase cases[] = {
        {"interlaced, opaque", 1, true, false},
        {"interlaced, transparent, zoom 2", 2, true, true},
        {"progressive, transparent", 1, false, true},
    };
    for (const paintCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The logical screen cuts the image's last 5 columns and 40 rows.
        gifImagePaint image{.indices = indices.data(),
                            .left = 3,
                            .top = 1,
                            .width = width,
                            .height = height,
                            .interlaced = c.interlaced,
                            .palette = palette.data(),
                            .transparent = c.transparent,
                            .transparentIndex = 4,
                            .zoom = c.zoom,
                            .screenWidth = 3 + width - 5,
                            .screenHeight = height - 39};
        const int32_t w = int32_t(3 + width) * c.zoom, h = int32_t(1 + height) * c.zoom;
        testSurface surface(w, h);
        HBRUSH backdrop = CreateSolidBrush(window);
        RECT all{0, 0, w, h};
        FillRect(surface.dc, &all, backdrop);
        DeleteObject(backdrop);
        paintImage(surface.dc, image);

        std::vector<uint32_t> pixels(size_t(w) * h);
        GetBitmapBits(surface.bitmap, LONG(pixels.size() * 4), pixels.data());
        int64_t wrong = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                int64_t column = x / c.zoom - 3, row = y / c.zoom - 1;
                COLORREF expected = window;
                if (column >= 0 && column < int64_t(width) - 5 && row >= 0 && row < int64_t(height) - 40) {
                    uint32_t stored = c.interlaced ? interlacedStoredRow(uint32_t(row), height) : uint32_t(row);
                    uint8_t index = indices[size_t(stored) * width + size_t(column)];
                    if (!(c.transparent && index == 4))
                        expected = palette[index];
                }
                COLORREF actual = RGB(uint8_t(pixels[size_t(y) * w + x] >> 16),
                                      uint8_t(pixels[size_t(y) * w + x] >> 8), uint8_t(pixels[size_t(y) * w + x]));
                if (actual != expected && ++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y;
            }
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
