// The painter on its own: interlaced rows found from their image row, a
// large image painted in bands (interlaced, transparent, of a width that
// needs padding, zoomed and cut by the logical screen) landing exactly where
// each pixel's square belongs, and the transparent stretches of an image
// kept pixel for pixel, through run lengths on a surface and straight into
// a frame's pixels alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/framePainter.h"
#include "tests/display/displayFixtures.h"

namespace {

using namespace testColor;

// Each stored row must map to a distinct image row below the height, which makes the mapping a
// permutation, and interlacedStoredRow must invert it. The small heights leave some interlace
// passes empty: at height 4 the stored order is 0, 2, 1, 3, as the pass starting at row 4 has no
// row.
TEST(framePainter, theStoredRowOfAnImageRowUndoesTheInterlacing)
{
    for (uint32_t height : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 12u, 13u, 16u, 17u, 100u, 601u}) {
        SCOPED_TRACE(height);
        std::vector<bool> seen(height, false);
        for (uint32_t stored = 0; stored < height; ++stored) {
            uint32_t row = interlacedImageRow(stored, height);
            // An assertion, not an expectation, because row indexes seen on the next line.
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

// The pixels of a frame before an image is painted over it: a different
// colour at every position, so a pixel kept where it should not be, or
// painted where it should be kept, shows.
uint32_t backdropPixel(int32_t x, int32_t y)
{
    return uint32_t(x * 7 + 1) << 16 | uint32_t(y * 5 + 3) << 8 | 0x5A;
}

// Colour index i as a surface pixel: all 256 differ.
COLORREF indexColour(int i) { return RGB(i, 255 - i, (i * 37) & 0xFF); }
uint32_t surfacePixel(COLORREF c)
{
    return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

// Rows of an image, stored order: '.' is the transparent index, any other
// character that character's code as the index.
struct holesCase {
    const char* name;
    uint8_t transparentIndex;
    bool interlaced;
    std::vector<std::string> rows;
};

std::string repeated(const std::string& piece, size_t times)
{
    std::string out;
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

TEST(framePainter, transparentStretchesKeepWhatTheFrameHeldPixelForPixel)
{
    const std::string longKept(300, '.'), longDrawn(301, 'q');
    const holesCase cases[] = {
        {"stretches at the start and end of rows", 255, false, {"..abc", "abc..", ".abc.", "a...b", "abcde"}},
        {"stretches of one pixel", 255, false, {".a.b.c.d.e", "a.b.c.d.e.", "....a.....", "a........b"}},
        {"a row all transparent between drawn ones", 255, false, {"abcdefgh", "........", "hgfedcba"}},
        {"transparent index 0", 0, false, {"..xy.z", "x.....", ".....y"}},
        {"transparent index 255 beside index 254", 255, false, {"\xfe.\xfe..\xfe\xfe", "..\xfe\xfe\xfe\xfe."}},
        {"interlaced",
         255,
         true,
         {"a.b.c.d.e", ".........", "abcdefghi", "..aaa....", "....a....", "bbbbbbbbb", "c.......c", ".c.c.c.c.",
          "dd.....dd", "e........"}},
        {"stretches of 1 to 4 pixels, odd and even, near 64-pixel words",
         255,
         false,
         {repeated("ab.cd..efg...hijk....", 7), repeated(".a..bc...def....ghij", 7) + "abcdefg"}},
        {"stretches past 255 pixels",
         255,
         false,
         {longKept + longDrawn + "ab", longDrawn + longKept + "..", ".a" + longKept + longDrawn}},
        {"rows shorter than 16 pixels",
         7,
         false,
         {"\x07"
          "ab\x07\x07",
          "\x07\x07\x07\x07\x07", "abcde"}},
    };
    std::vector<COLORREF> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[size_t(i)] = indexColour(i);
    for (const holesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t width = uint32_t(c.rows[0].size()), height = uint32_t(c.rows.size());
        std::vector<uint8_t> indices;
        for (const std::string& row : c.rows) {
            ASSERT_EQ(row.size(), width);
            for (char ch : row)
                indices.push_back(ch == '.' ? c.transparentIndex : uint8_t(ch));
        }
        // The image at (2, 1) on a screen with a column and a row beyond it.
        const int32_t w = int32_t(width) + 3, h = int32_t(height) + 2;
        const gifImagePaint image{.indices = indices.data(),
                                  .left = 2,
                                  .top = 1,
                                  .width = width,
                                  .height = height,
                                  .interlaced = c.interlaced,
                                  .palette = palette.data(),
                                  .transparent = true,
                                  .transparentIndex = c.transparentIndex,
                                  .zoom = 1,
                                  .screenWidth = uint32_t(w),
                                  .screenHeight = uint32_t(h)};
        // Per pixel: the image's colour, or what was there where it is
        // transparent or absent.
        std::vector<uint32_t> expected(size_t(w) * h), before(size_t(w) * h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const size_t at = size_t(y) * w + x;
                expected[at] = before[at] = backdropPixel(x, y);
                const int32_t column = x - 2, row = y - 1;
                if (column < 0 || column >= int32_t(width) || row < 0 || row >= int32_t(height))
                    continue;
                const uint32_t stored = c.interlaced ? interlacedStoredRow(uint32_t(row), height) : uint32_t(row);
                const uint8_t index = indices[size_t(stored) * width + size_t(column)];
                if (index != c.transparentIndex)
                    expected[at] = surfacePixel(palette[index]);
            }

        testSurface surface(w, h);
        SetBitmapBits(surface.bitmap, DWORD(before.size() * 4), before.data());
        paintImage(surface.dc, image);
        std::vector<uint32_t> drawn(before.size());
        GetBitmapBits(surface.bitmap, LONG(drawn.size() * 4), drawn.data());

        std::vector<uint32_t> painted = before;
        const RECT changed = paintImagePixels(pixelRows{painted.data(), w, h, w}, image);
        EXPECT_EQ(changed.left, 2);
        EXPECT_EQ(changed.top, 1);
        EXPECT_EQ(changed.right, LONG(width) + 2);
        EXPECT_EQ(changed.bottom, LONG(height) + 1);

        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const size_t at = size_t(y) * w + x;
                EXPECT_EQ(drawn[at], expected[at]) << "run lengths, pixel " << x << "," << y;
                EXPECT_EQ(painted[at], expected[at]) << "in place, pixel " << x << "," << y;
            }
    }
}

} // namespace
