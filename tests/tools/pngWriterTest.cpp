// The PNG writer read back by libpng: every form it picks (indexed with or
// without transparency, RGB, RGBA) decodes to the pixels it was given, at
// every level and row pitch; the colour type follows the frame's colours
// and --png-rgba's setting; each row filter is chosen where it predicts
// best; one encoder's output does not depend on what it encoded before;
// bad frames are refused with a reason.
#include <gtest/gtest.h>
#include <libdeflate.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "frames/rgbaPixel.h"
#include "tests/support/pngRead.h"
#include "tools/gifframes/pngWriter.h"

namespace {

// A test frame: `pitch` pixels a row, `width` of them shown.
struct testFrame {
    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0;
    size_t pitch = 0;
    framePixelLayout layout = framePixelLayout::rgba;

    framePixels view() const { return {pixels.data(), width, height, pitch, layout}; }

    // What a reader must get back: straight RGBA, alpha 255 for xrgb.
    std::vector<uint8_t> expectedRgba() const
    {
        std::vector<uint8_t> rgba;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t p = pixels[size_t(y) * pitch + size_t(x)];
                uint8_t bytes[4];
                if (layout == framePixelLayout::rgba)
                    rgbaBytes(p, bytes);
                else
                    bytes[0] = uint8_t(p >> 16), bytes[1] = uint8_t(p >> 8), bytes[2] = uint8_t(p), bytes[3] = 255;
                rgba.insert(rgba.end(), bytes, bytes + 4);
            }
        return rgba;
    }
};

// The colour a pattern gives pixel (x, y), and whether it is transparent.
enum class pattern {
    oneColour,       // a single opaque colour: one bit an index
    twoColours,      // one opaque, one transparent: one bit, with tRNS
    fourColours,     // two bits an index
    stripesAndHoles, // 13 colours in stripes, every 7th pixel transparent: four bits
    exactly256,      // 256 distinct colours, one of them transparent
    over256,         // 256 colours then a 257th in the last pixel
    gradients,       // smooth in both directions: truecolour, the filters at work
    noise,           // random bytes: nothing predicts them
};

uint32_t colourAt(pattern p, int32_t x, int32_t y, int32_t width, int32_t height, std::mt19937& random)
{
    switch (p) {
    case pattern::oneColour:
        return rgbaPixel(10, 20, 30, 255);
    case pattern::twoColours:
        return x % 3 ? rgbaPixel(10, 20, 30, 255) : transparentPixel;
    case pattern::fourColours:
        return rgbaPixel(uint8_t(60 * ((x + y) % 4)), 1, 2, 255);
    case pattern::stripesAndHoles:
        if ((x + y * width) % 7 == 3)
            return transparentPixel;
        return rgbaPixel(uint8_t(40 * (y % 4)), 200, uint8_t(x % 3 * 90), 255);
    case pattern::exactly256: {
        const int32_t i = (x + y * width) % 256;
        return i == 5 ? transparentPixel : rgbaPixel(uint8_t(i), uint8_t(255 - i), 7, 255);
    }
    case pattern::over256:
        if (x == width - 1 && y == height - 1)
            return rgbaPixel(1, 2, 3, 255);
        return rgbaPixel(uint8_t((x + y * width) % 256), 0, 99, 255);
    case pattern::gradients:
        return rgbaPixel(uint8_t(x * 3), uint8_t(y * 5), uint8_t(x + y), uint8_t(y % 2 ? 255 : 128 + x));
    case pattern::noise:
        break;
    }
    return uint32_t(random());
}

testFrame makeFrame(pattern p, framePixelLayout layout, int32_t width, int32_t height, size_t pitch)
{
    std::mt19937 random(7);
    testFrame f;
    f.width = width, f.height = height, f.pitch = pitch, f.layout = layout;
    f.pixels.assign(pitch * size_t(height), 0xDEADBEEF); // what lies past the width is never read
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint32_t c = colourAt(p, x, y, width, height, random);
            if (layout == framePixelLayout::xrgb)
                c = rgbaToSurfacePixel(c); // opaque, alpha dropped
            f.pixels[size_t(y) * pitch + size_t(x)] = c;
        }
    return f;
}

struct formCase {
    const char* name;
    pattern colours;
    framePixelLayout layout;
    bool direct;
    int colourType; // what the header must say
};

} // namespace

TEST(pngWriter, everyFormDecodesToTheFramesPixels)
{
    using L = framePixelLayout;
    const formCase cases[] = {
        {"one colour, rgba", pattern::oneColour, L::rgba, false, 3},
        {"one colour, xrgb", pattern::oneColour, L::xrgb, false, 3},
        {"two colours, rgba", pattern::twoColours, L::rgba, false, 3},
        {"two colours, xrgb", pattern::twoColours, L::xrgb, false, 3},
        {"four colours, rgba", pattern::fourColours, L::rgba, false, 3},
        {"four colours, rgba, direct", pattern::fourColours, L::rgba, true, 6},
        {"holes, rgba", pattern::stripesAndHoles, L::rgba, false, 3},
        {"holes, rgba, direct", pattern::stripesAndHoles, L::rgba, true, 6},
        {"256, rgba", pattern::exactly256, L::rgba, false, 3},
        {"256, xrgb", pattern::exactly256, L::xrgb, false, 3},
        {"256, xrgb, direct", pattern::exactly256, L::xrgb, true, 2},
        {"257, rgba", pattern::over256, L::rgba, false, 6},
        {"257, xrgb", pattern::over256, L::xrgb, false, 2},
        {"gradients, rgba", pattern::gradients, L::rgba, false, 6},
        {"gradients, xrgb", pattern::gradients, L::xrgb, false, 2},
        {"noise, rgba", pattern::noise, L::rgba, false, 6},
        {"noise, xrgb", pattern::noise, L::xrgb, true, 2},
    };
    for (const formCase& c : cases)
        for (size_t extraPitch : {0, 3})
            for (int level : {fastestPngLevel, defaultPngLevel, smallestPngLevel}) {
                SCOPED_TRACE(std::string(c.name) + ", pitch +" + std::to_string(extraPitch) + ", level " +
                             std::to_string(level));
                const testFrame frame = makeFrame(c.colours, c.layout, 37, 23, 37 + extraPitch);
                std::vector<uint8_t> png;
                std::string error;
                ASSERT_TRUE(encodeFramePng(frame.view(), {level, c.direct}, png, error)) << error;
                const pngPicture got = readPngRgbaBytes(png);
                ASSERT_EQ(got.problem, "");
                EXPECT_EQ(got.colourType, c.colourType);
                // An rgba frame keeps its alpha whatever its form; xrgb is opaque.
                EXPECT_EQ(got.storedWithAlpha(), c.layout == L::rgba);
                EXPECT_EQ(got.width, 37u);
                EXPECT_EQ(got.height, 23u);
                EXPECT_TRUE(got.rgba == frame.expectedRgba());
            }
}

TEST(pngWriter, indexedAndDirectFormsOfAFrameDecodeAlike)
{
    for (framePixelLayout layout : {framePixelLayout::rgba, framePixelLayout::xrgb}) {
        const testFrame frame = makeFrame(pattern::stripesAndHoles, layout, 64, 40, 64);
        std::vector<uint8_t> indexed, direct;
        std::string error;
        ASSERT_TRUE(encodeFramePng(frame.view(), {defaultPngLevel, false}, indexed, error)) << error;
        ASSERT_TRUE(encodeFramePng(frame.view(), {defaultPngLevel, true}, direct, error)) << error;
        const pngPicture a = readPngRgbaBytes(indexed), b = readPngRgbaBytes(direct);
        EXPECT_EQ(a.colourType, 3);
        EXPECT_NE(b.colourType, 3);
        EXPECT_TRUE(a.rgba == b.rgba);
        EXPECT_LT(indexed.size(), direct.size());
    }
}

TEST(pngWriter, anEncodersOutputDependsOnlyOnTheFrame)
{
    const testFrame first = makeFrame(pattern::gradients, framePixelLayout::rgba, 50, 30, 50);
    const testFrame second = makeFrame(pattern::noise, framePixelLayout::rgba, 80, 10, 80);
    const testFrame third = makeFrame(pattern::stripesAndHoles, framePixelLayout::rgba, 20, 20, 20);
    framePngEncoder reused(pngSettings{});
    std::vector<uint8_t> png;
    std::string error;
    for (const testFrame* f : {&first, &second, &third}) {
        ASSERT_TRUE(reused.encode(f->view(), png, error)) << error;
        std::vector<uint8_t> fresh;
        ASSERT_TRUE(encodeFramePng(f->view(), pngSettings{}, fresh, error)) << error;
        EXPECT_TRUE(png == fresh);
    }
}

TEST(pngWriter, refusesFramesWithoutPixels)
{
    const uint32_t pixel = 0;
    const framePixels bad[] = {
        {nullptr, 1, 1, 1, framePixelLayout::rgba},
        {&pixel, 0, 1, 1, framePixelLayout::rgba},
        {&pixel, 1, -1, 1, framePixelLayout::xrgb},
        {&pixel, 2, 1, 1, framePixelLayout::rgba}, // pitch shorter than a row
    };
    for (const framePixels& frame : bad) {
        std::vector<uint8_t> png = {1, 2, 3};
        std::string error;
        EXPECT_FALSE(encodeFramePng(frame, pngSettings{}, png, error));
        EXPECT_EQ(error, "no pixels to write");
        EXPECT_TRUE(png.empty());
    }
}

namespace {

// The filter byte of each row of an 8-bit RGBA PNG: the IDAT chunks joined
// and inflated.
std::vector<uint8_t> rowFilters(const std::vector<uint8_t>& png, int32_t width, int32_t height)
{
    std::vector<uint8_t> stream;
    for (size_t at = 8; at + 12 <= png.size();) {
        const size_t length =
            size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | size_t(png[at + 3]);
        if (std::memcmp(&png[at + 4], "IDAT", 4) == 0)
            stream.insert(stream.end(), png.begin() + long(at + 8), png.begin() + long(at + 8 + length));
        at += 12 + length;
    }
    const size_t rowBytes = 1 + 4 * size_t(width);
    std::vector<uint8_t> raw(rowBytes * size_t(height));
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    const libdeflate_result result =
        libdeflate_zlib_decompress(inflater, stream.data(), stream.size(), raw.data(), raw.size(), nullptr);
    libdeflate_free_decompressor(inflater);
    EXPECT_EQ(result, LIBDEFLATE_SUCCESS);
    std::vector<uint8_t> filters;
    for (int32_t y = 0; y < height; ++y)
        filters.push_back(raw[size_t(y) * rowBytes]);
    return filters;
}

} // namespace

// Pictures each made for one filter to predict exactly, so that every
// filter is chosen for some row and every filter's rows decode right.
TEST(pngWriter, picksEachFilterWhereItPredictsBestAndEachDecodes)
{
    const int32_t width = 24, height = 12;
    const struct {
        const char* name;
        std::function<uint8_t(int32_t x, int32_t y, int c)> value;
        uint8_t filter; // the filter of row 5
    } cases[] = {
        {"a checkerboard of 0 and 1", [](int32_t x, int32_t y, int) { return uint8_t((x + y) % 2); }, 0},
        {"smooth across, rows unrelated",
         [](int32_t x, int32_t y, int c) { return uint8_t(x * 9 + (y * 97 + c * 31) % 256); }, 1},
        {"each row the one above plus one",
         [](int32_t x, int32_t y, int c) { return uint8_t((x * 37 + c * 101) % 251 * 7 % 256 + y); }, 2},
        {"the mean of left and above",
         [](int32_t x, int32_t y, int c) { return uint8_t(y == 0 ? 10 * x + 20 * c : 0); }, 3},
        {"a plane", [](int32_t x, int32_t y, int c) { return uint8_t(3 * x + 5 * y + c); }, 4},
    };
    std::vector<bool> seen(5, false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> pixels(size_t(width) * height);
        std::vector<uint8_t> expected;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                uint8_t bytes[4];
                for (int k = 0; k < 4; ++k)
                    bytes[k] = c.value(x, y, k);
                if (c.filter == 3 && x > 0 && y > 0) // left and above already made
                    for (int k = 0; k < 4; ++k)
                        bytes[k] = uint8_t((expected[expected.size() - 4 + size_t(k)] +
                                            expected[expected.size() - 4 * size_t(width) + size_t(k)]) /
                                           2);
                std::memcpy(&pixels[size_t(y) * width + size_t(x)], bytes, 4);
                expected.insert(expected.end(), bytes, bytes + 4);
            }
        std::vector<uint8_t> png;
        std::string error;
        ASSERT_TRUE(encodeFramePng({pixels.data(), width, height, size_t(width), framePixelLayout::rgba},
                                   {defaultPngLevel, true}, png, error))
            << error;
        EXPECT_TRUE(readPngRgbaBytes(png).rgba == expected);
        const std::vector<uint8_t> filters = rowFilters(png, width, height);
        EXPECT_EQ(filters[5], c.filter);
        for (uint8_t f : filters)
            if (f < seen.size())
                seen[f] = true;
    }
    EXPECT_EQ(seen, std::vector<bool>(5, true));
}
