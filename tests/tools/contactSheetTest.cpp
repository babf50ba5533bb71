// The contact sheet of gifframes render: the grid chosen for a few frame
// counts and frame shapes, every frame's pixels copied exactly into its cell
// whatever their layout, a label beneath each, nothing else touched, and the
// PNG it writes.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>

#include "tools/gifframes/contactSheet.h"

namespace fs = std::filesystem;

namespace {

// A picture that tells frames and positions apart: each pixel's bytes
// depend on the frame, its column and its row.
std::vector<uint8_t> patternFrame(int32_t index, int32_t width, int32_t height, int32_t channels)
{
    std::vector<uint8_t> bytes;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            bytes.push_back(uint8_t(0x10 + index * 20));
            bytes.push_back(uint8_t(x * 5));
            bytes.push_back(uint8_t(y * 7));
            if (channels == 4)
                bytes.push_back(uint8_t((x + y) % 2 ? 0x00 : 0x80)); // transparent pixels stay transparent
        }
    return bytes;
}

bool isBackground(const contactSheet& sheet, int32_t x, int32_t y)
{
    const uint8_t* p = sheet.pixels.data() + (size_t(y) * sheet.layout.width + x) * sheet.channels;
    return p[0] == contactSheet::backgroundRgb[0] && p[1] == contactSheet::backgroundRgb[1] &&
           p[2] == contactSheet::backgroundRgb[2] && (sheet.channels == 3 || p[3] == 0xFF);
}

std::vector<uint8_t> sheetPixelAt(const contactSheet& sheet, int32_t x, int32_t y)
{
    const uint8_t* p = sheet.pixels.data() + (size_t(y) * sheet.layout.width + x) * sheet.channels;
    return std::vector<uint8_t>(p, p + sheet.channels);
}

struct gridCase {
    int32_t frames, width, height;
    int32_t columns, rows;           // the squarest grid, worked out by hand
    int32_t sheetWidth, sheetHeight; // 4-pixel gaps around cells of the picture and a 7-row label
};

// 40 x 30 frames: cells 40 x 37, so a sheet is 44c + 4 by 41r + 4. 200 x 20
// frames get labels three times larger: cells 200 x 41.
const gridCase gridCases[] = {
    {1, 40, 30, 1, 1, 48, 45},   {4, 40, 30, 2, 2, 92, 86},    {5, 40, 30, 2, 3, 92, 127},
    {7, 40, 30, 3, 3, 136, 127}, {12, 40, 30, 3, 4, 136, 168}, {6, 200, 20, 1, 6, 208, 274},
};

} // namespace

TEST(contactSheet, choosesTheSquarestGridWithoutAnEmptyRowOrColumn)
{
    for (const gridCase& c : gridCases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames of " << c.width << " x " << c.height);
        contactSheet sheet(c.frames, c.width, c.height, 100, false);
        EXPECT_EQ(sheet.layout.columns, c.columns);
        EXPECT_EQ(sheet.layout.rows, c.rows);
        EXPECT_EQ(sheet.layout.width, c.sheetWidth);
        EXPECT_EQ(sheet.layout.height, c.sheetHeight);
        EXPECT_EQ(sheet.pixels.size(), size_t(c.sheetWidth) * c.sheetHeight * 3);
    }
    // A label wider than the frames widens the cells: "0 100ms" is 28 pixels.
    EXPECT_EQ(contactSheet(1, 2, 1, 100, false).layout.width, 28 + 8);
}

TEST(contactSheet, copiesEveryFrameExactlyIntoItsCellAndLabelsIt)
{
    struct layoutCase {
        sheetPixels layout;
        int32_t channels; // of the frames given
        bool alphaSheet;
    };
    const layoutCase layouts[] = {{sheetPixels::rgb, 3, false}, {sheetPixels::rgba, 4, true}};
    for (const layoutCase& l : layouts)
        for (const gridCase& c : {gridCases[2], gridCases[4]}) {
            SCOPED_TRACE(testing::Message() << c.frames << " frames, " << l.channels << " bytes a pixel");
            contactSheet sheet(c.frames, c.width, c.height, 100, l.alphaSheet);
            ASSERT_EQ(sheet.channels, l.channels);
            std::vector<std::vector<uint8_t>> frames;
            for (int32_t i = 0; i < c.frames; ++i) {
                frames.push_back(patternFrame(i, c.width, c.height, l.channels));
                sheet.place(i, {frames.back().data(), size_t(c.width) * l.channels, c.width, c.height, l.layout},
                            i == 3 ? 100 : 40);
            }
            std::vector<bool> covered(size_t(c.sheetWidth) * c.sheetHeight, false);
            for (int32_t i = 0; i < c.frames; ++i) {
                // Row-major cells 44 wide and 41 high, from (4, 4).
                const int32_t left = 4 + (i % c.columns) * 44, top = 4 + (i / c.columns) * 41;
                for (int32_t y = 0; y < c.height; ++y)
                    for (int32_t x = 0; x < c.width; ++x) {
                        const uint8_t* expected = frames[i].data() + (size_t(y) * c.width + x) * l.channels;
                        ASSERT_EQ(sheetPixelAt(sheet, left + x, top + y),
                                  std::vector<uint8_t>(expected, expected + l.channels))
                            << "frame " << i << " at " << x << "," << y;
                        covered[size_t(top + y) * c.sheetWidth + left + x] = true;
                    }
                // The label: the 5 rows from 2 below the picture, inked somewhere.
                int32_t ink = 0;
                for (int32_t y = top + c.height + 2; y < top + c.height + 7; ++y)
                    for (int32_t x = left; x < left + 40; ++x) {
                        ink += !isBackground(sheet, x, y);
                        covered[size_t(y) * c.sheetWidth + x] = true;
                    }
                EXPECT_GT(ink, 10) << "label of frame " << i;
            }
            // The gaps, the label rows' margins and the empty cells stay background.
            for (int32_t y = 0; y < c.sheetHeight; ++y)
                for (int32_t x = 0; x < c.sheetWidth; ++x)
                    if (!covered[size_t(y) * c.sheetWidth + x]) {
                        ASSERT_TRUE(isBackground(sheet, x, y)) << x << "," << y;
                    }
        }
}

TEST(contactSheet, labelsTellFramesAndDelaysApart)
{
    contactSheet sheet(3, 40, 30, 100, false);
    for (int32_t i = 0; i < 3; ++i)
        sheet.place(i, {}, i == 2 ? 40 : 100); // frames without pixels: labels alone
    auto labelRows = [&](int32_t i) {
        std::vector<uint8_t> rows;
        for (int32_t y = sheet.layout.labelTop(i); y < sheet.layout.labelTop(i) + 5; ++y)
            for (int32_t x = sheet.layout.cellLeft(i); x < sheet.layout.cellLeft(i) + 40; ++x)
                rows.push_back(isBackground(sheet, x, y));
        return rows;
    };
    EXPECT_NE(labelRows(0), labelRows(1)); // "0 100ms", "1 100ms"
    EXPECT_NE(labelRows(1), labelRows(2)); // "1 100ms", "2 40ms"
    EXPECT_EQ(sheetLabel(12, 100), "12 100ms");
    EXPECT_EQ(labelWidth("0 100ms"), 28);
}

TEST(contactSheet, takesTheDisplayLayersWordsAsRgb)
{
    const uint32_t words[] = {0x00112233, 0x00445566, 0x00778899, 0x00AABBCC};
    contactSheet sheet(1, 2, 2, 0, false);
    sheet.place(0, {words, 8, 2, 2, sheetPixels::xrgbWords}, 0);
    EXPECT_EQ(sheetPixelAt(sheet, 4, 4), (std::vector<uint8_t>{0x11, 0x22, 0x33}));
    EXPECT_EQ(sheetPixelAt(sheet, 5, 4), (std::vector<uint8_t>{0x44, 0x55, 0x66}));
    EXPECT_EQ(sheetPixelAt(sheet, 5, 5), (std::vector<uint8_t>{0xAA, 0xBB, 0xCC}));
}

TEST(contactSheet, encodesItselfAsOnePngOrSaysWhyNot)
{
    for (bool alpha : {false, true}) {
        SCOPED_TRACE(alpha);
        std::vector<uint8_t> frame = patternFrame(0, 40, 30, alpha ? 4 : 3);
        contactSheet sheet(2, 40, 30, 100, alpha);
        const sheetPixels layout = alpha ? sheetPixels::rgba : sheetPixels::rgb;
        sheet.place(0, {frame.data(), size_t(40) * (alpha ? 4 : 3), 40, 30, layout}, 100);
        std::string error;
        std::vector<uint8_t> png;
        ASSERT_TRUE(sheet.encode(png, error)) << error;
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
        EXPECT_EQ(image.width, uint32_t(sheet.layout.width));
        EXPECT_EQ(image.height, uint32_t(sheet.layout.height));
        EXPECT_EQ((image.format & PNG_FORMAT_FLAG_ALPHA) != 0, alpha);
        image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
        std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr));
        EXPECT_EQ(bytes, sheet.pixels);
    }

    std::string error;
    std::vector<uint8_t> png;
    EXPECT_FALSE(contactSheet(0, 40, 30, 0, false).encode(png, error));
    EXPECT_EQ(error, "no frames for a contact sheet");
    EXPECT_FALSE(contactSheet(100000, 1000, 1000, 0, false).encode(png, error));
    EXPECT_EQ(error, "the contact sheet would be too large");
}

// A frame larger than its cell (a thumbnail) is shrunk to it, each cell
// pixel taken from the frame pixel it falls on.
TEST(contactSheet, shrinksAFrameLargerThanItsCellByTheNearestPixel)
{
    contactSheet sheet(1, 2, 2, 10, false);
    // 4 x 4 RGB, each pixel's red its x + 10 y.
    std::vector<uint8_t> frame(4 * 4 * 3, 0);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            frame[size_t(y * 4 + x) * 3] = uint8_t(x + 10 * y);
    sheet.place(0, {frame.data(), 4 * 3, 4, 4, sheetPixels::rgb}, 10);
    const int32_t left = sheet.layout.cellLeft(0), top = sheet.layout.cellTop(0);
    auto red = [&](int32_t x, int32_t y) {
        return sheet.pixels[(size_t(top + y) * size_t(sheet.layout.width) + size_t(left + x)) * 3];
    };
    EXPECT_EQ(red(0, 0), 0);
    EXPECT_EQ(red(1, 0), 2);
    EXPECT_EQ(red(0, 1), 20);
    EXPECT_EQ(red(1, 1), 22);
}
