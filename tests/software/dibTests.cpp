// Device-independent images drawn into surfaces: SetDIBitsToDevice and
// StretchDIBits with 8-bit indices and 32-bit pixels, rows stored either way
// up, source rectangles counted from the image's lower-left corner, partial
// scan lines, clipping, whole and uneven scaling, the combining raster
// operations, and the formats that are refused.
#include <climits>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

#include "surfaceFixture.h"

namespace {

// An image with its header and colour table, its rows padded as a
// device-independent image's are.
struct dib {
    BITMAPINFOHEADER header{};
    RGBQUAD colours[256]{};
    std::vector<uint8_t> bits;

    const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(this); }

    // `rows` top row first; 8-bit indices or 32-bit pixels.
    static dib make(int bitCount, int width, const std::vector<std::vector<uint32_t>>& rows, bool topDown)
    {
        dib d;
        d.header.biSize = sizeof(BITMAPINFOHEADER);
        d.header.biWidth = width;
        d.header.biHeight = topDown ? -LONG(rows.size()) : LONG(rows.size());
        d.header.biPlanes = 1;
        d.header.biBitCount = WORD(bitCount);
        d.header.biCompression = BI_RGB;
        size_t stride = (size_t(width) * bitCount + 31) / 32 * 4;
        d.bits.assign(stride * rows.size(), 0xCD); // padding that must not be read as pixels
        for (size_t r = 0; r < rows.size(); ++r) {
            size_t stored = topDown ? r : rows.size() - 1 - r;
            uint8_t* out = d.bits.data() + stored * stride;
            for (int x = 0; x < width; ++x) {
                if (bitCount == 8)
                    out[x] = uint8_t(rows[r][size_t(x)]);
                else
                    std::memcpy(out + x * 4, &rows[r][size_t(x)], 4);
            }
        }
        return d;
    }
    void setColour(int index, uint32_t pixel)
    {
        colours[index] = RGBQUAD{uint8_t(pixel), uint8_t(pixel >> 8), uint8_t(pixel >> 16), 0};
    }
};

// The 6 x 4 numbered picture of the copy tests: (x, y) = 0x100000 + y * 16 + x.
dib numberedPicture(bool topDown)
{
    std::vector<std::vector<uint32_t>> rows(4, std::vector<uint32_t>(6));
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 6; ++x)
            rows[y][x] = 0x100000u + y * 16 + x;
    return dib::make(32, 6, rows, topDown);
}

// The copy cases' sourceY counts from the picture's top, as BitBlt counts.
const copyCase copyCases[] = {
    {"whole picture", 1, 1, 6, 4, 0, 0},
    {"part of the picture", 2, 0, 3, 2, 1, 1},
    {"negative destination", -2, -1, 6, 4, 0, 0},
    {"negative source", 0, 0, 6, 4, -3, -2},
    {"past the destination's far edges", 5, 4, 6, 4, 0, 0},
    {"past the picture's far edges", 0, 0, 8, 6, 3, 2},
    {"huge size", 0, 0, INT_MAX, INT_MAX, 0, 0},
    {"huge offsets", INT_MAX - 2, INT_MAX - 2, 6, 4, 0, 0},
};

// The picture's lower-left source y for a rectangle whose top is `sourceY`.
int lowerLeftY(const copyCase& c) { return int(4 - int64_t(c.sourceY) - c.height); }

TEST(dib, anUnscaledImageLandsAsACopyWouldEitherWayUp)
{
    for (bool topDown : {false, true}) {
        dib picture = numberedPicture(topDown);
        for (const copyCase& c : copyCases) {
            SCOPED_TRACE(std::string(c.name) + (topDown ? ", top-down" : ", bottom-up"));
            memorySurface d1(8, 6), d2(8, 6);
            d1.setAll(0x00EEEEEE);
            d2.setAll(0x00EEEEEE);
            EXPECT_EQ(SetDIBitsToDevice(d1.dc, c.x, c.y, DWORD(c.width), DWORD(c.height), c.sourceX, lowerLeftY(c),
                                        0, 4, picture.bits.data(), picture.info(), DIB_RGB_COLORS),
                      4);
            expectCopy(d1, c, 6, 4);
            EXPECT_EQ(StretchDIBits(d2.dc, c.x, c.y, c.width, c.height, c.sourceX, lowerLeftY(c), c.width,
                                    c.height, picture.bits.data(), picture.info(), DIB_RGB_COLORS, SRCCOPY) > 0,
                      c.sourceY < 4 && c.sourceY + int64_t(c.height) > 0);
            expectCopy(d2, c, 6, 4);
        }
    }
}

TEST(dib, eightBitIndicesTakeTheirColoursAndIndicesPastTheTableAreBlack)
{
    // 3 wide, so every row is padded by one byte.
    dib image = dib::make(8, 3, {{0, 1, 2}, {2, 3, 0}}, true);
    image.header.biClrUsed = 3;
    image.setColour(0, 0x112233);
    image.setColour(1, 0x445566);
    image.setColour(2, 0x778899);
    image.setColour(3, 0xABCDEF); // past biClrUsed
    memorySurface s(3, 2);
    s.setAll(0x00EEEEEE);
    EXPECT_EQ(SetDIBitsToDevice(s.dc, 0, 0, 3, 2, 0, 0, 0, 2, image.bits.data(), image.info(), DIB_RGB_COLORS), 2);
    EXPECT_EQ(s.pixels(), (std::vector<uint32_t>{0x112233, 0x445566, 0x778899, 0x778899, 0x000000, 0x112233}));

    dib pixels = dib::make(32, 2, {{0xFF123456, 0x00ABCDEF}}, false);
    EXPECT_EQ(SetDIBitsToDevice(s.dc, 1, 1, 2, 1, 0, 0, 0, 1, pixels.bits.data(), pixels.info(), DIB_RGB_COLORS),
              1);
    EXPECT_EQ(s.at(1, 1), 0x123456u) << "the top byte of a 32-bit pixel is not a colour";
    EXPECT_EQ(s.at(2, 1), 0xABCDEFu);
}

TEST(dib, onlyTheScanLinesGivenAreSet)
{
    // A 2 x 4 picture; scan line n is the nth row from the bottom.
    struct scanCase {
        const char* name;
        bool topDown;
        UINT startScan, scanLines;
        std::vector<uint32_t> rows; // the lines given, in stored order
        int expectedLines;
        std::vector<uint32_t> expected; // per destination row, 0 where untouched
    };
    const scanCase cases[] = {
        {"the bottom line, bottom-up", false, 0, 1, {7}, 1, {0, 0, 0, 7}},
        {"the two middle lines, bottom-up", false, 1, 2, {5, 6}, 2, {0, 6, 5, 0}},
        {"the top line, top-down", true, 3, 1, {9}, 1, {9, 0, 0, 0}},
        {"the two lower lines, top-down", true, 0, 2, {3, 4}, 2, {0, 0, 3, 4}},
        {"lines past the top are not the image's", false, 3, 4, {8, 0, 0, 0}, 1, {8, 0, 0, 0}},
        {"no line in the image", false, 4, 2, {1, 1}, 0, {0, 0, 0, 0}},
    };
    for (const scanCase& c : cases) {
        SCOPED_TRACE(c.name);
        dib image = dib::make(8, 2, {}, c.topDown);
        for (uint32_t value : c.rows) // 2 indices and 2 bytes of padding a row
            image.bits.insert(image.bits.end(), {uint8_t(value), uint8_t(value), 0xCD, 0xCD});
        image.header.biHeight = c.topDown ? -4 : 4;
        for (int i = 0; i < 10; ++i)
            image.setColour(i, uint32_t(i));
        memorySurface s(2, 4);
        s.setAll(0);
        EXPECT_EQ(SetDIBitsToDevice(s.dc, 0, 0, 2, 4, 0, 0, c.startScan, c.scanLines, image.bits.data(),
                                    image.info(), DIB_RGB_COLORS),
                  c.expectedLines);
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(s.at(0, y), c.expected[size_t(y)]) << "row " << y;
    }
}

TEST(dib, stretchingTakesThePixelUnderEachDestinationPixelsCorner)
{
    dib image = dib::make(32, 3, {{1, 2, 3}, {4, 5, 6}}, true);
    struct stretchCase {
        const char* name;
        int x, y, width, height;
        std::vector<uint32_t> expected; // 7 x 4, 0 where untouched
    };
    const stretchCase cases[] = {
        {"twice as large", 0, 0, 6, 4, {1, 1, 2, 2, 3, 3, 0, 1, 1, 2, 2, 3, 3, 0,
                                        4, 4, 5, 5, 6, 6, 0, 4, 4, 5, 5, 6, 6, 0}},
        {"three times as wide, cut by the left edge", -4, 1, 9, 2, {0, 0, 0, 0, 0, 0, 0, 2, 2, 3, 3, 3, 0, 0,
                                                                    5, 5, 6, 6, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"unevenly, 3 to 4 columns and 2 to 3 rows", 1, 0, 4, 3, {0, 1, 1, 2, 3, 0, 0, 0, 1, 1, 2, 3, 0, 0,
                                                                  0, 4, 4, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"smaller", 0, 0, 2, 1, {1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const stretchCase& c : cases) {
        SCOPED_TRACE(c.name);
        memorySurface s(7, 4);
        s.setAll(0);
        EXPECT_EQ(StretchDIBits(s.dc, c.x, c.y, c.width, c.height, 0, 0, 3, 2, image.bits.data(), image.info(),
                                DIB_RGB_COLORS, SRCCOPY),
                  2);
        EXPECT_EQ(s.pixels(), c.expected);
    }
}

// The two-step transparent drawing: AND with white where the picture keeps
// what is there and black elsewhere, then OR with the colours and black
// there. Long stretches of an index that keeps what is there are passed over
// at once, so the rows are long, with kept and drawn stretches of one index.
TEST(dib, andThenOrKeepsWhatIsThereWhereTheImageSaysSo)
{
    const int width = 37;
    std::vector<uint32_t> indices(width);
    for (int x = 0; x < width; ++x)
        indices[size_t(x)] = (x >= 3 && x < 16) || x >= 29 ? 0 : x >= 16 ? 2 : uint32_t(1 + x % 3);
    dib image = dib::make(8, width, {indices}, true);
    for (int factor : {1, 2, 3}) {
        for (int left : {0, -5}) {
            SCOPED_TRACE(testing::Message() << "factor " << factor << ", left " << left);
            memorySurface s(width * 3, 2);
            s.setNumbered(0x300000);
            std::vector<uint32_t> before = s.pixels();
            image.setColour(0, 0xFFFFFF);
            for (int i = 1; i < 4; ++i)
                image.setColour(i, 0);
            EXPECT_EQ(StretchDIBits(s.dc, left, 0, width * factor, 2, 0, 0, width, 1, image.bits.data(),
                                    image.info(), DIB_RGB_COLORS, SRCAND),
                      1);
            image.setColour(0, 0);
            for (int i = 1; i < 4; ++i)
                image.setColour(i, 0x010203u * uint32_t(i));
            EXPECT_EQ(StretchDIBits(s.dc, left, 0, width * factor, 2, 0, 0, width, 1, image.bits.data(),
                                    image.info(), DIB_RGB_COLORS, SRCPAINT),
                      1);
            std::vector<uint32_t> after = s.pixels();
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < s.width; ++x) {
                    int64_t column = x - left;
                    bool drawn = column >= 0 && column < int64_t(width) * factor;
                    uint32_t index = drawn ? indices[size_t(column / factor)] : 0;
                    uint32_t expected = index == 0 ? before[size_t(y * s.width + x)] : 0x010203u * index;
                    EXPECT_EQ(after[size_t(y * s.width + x)], expected) << x << "," << y;
                }
        }
    }
}

// A run-length image of 4 x 3 over a surface of numbered pixels: runs,
// indices given one by one (an odd count, padded), moves right and up, lines
// ended early, the image ended before its last line, and a stream cut short.
TEST(dib, runLengthsDrawTheirPixelsAndLeaveWhatTheyMovePast)
{
    struct runCase {
        const char* name;
        std::vector<uint8_t> stream;
        int factor;
        std::vector<const char*> rows; // top row first; '.' is left as it is, digits are indices
    };
    const runCase cases[] = {
        {"a run, a line ended early, three indices, a move right",
         {2, 1, 0, 0, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 3, 0, 1, 2, 0, 1},
         1,
         {"...2", "123.", "11.."}},
        {"a move up past a whole line", {0, 2, 1, 2, 3, 3, 0, 1}, 1, {".333", "....", "...."}},
        {"twice as large",
         {1, 1, 0, 2, 2, 0, 1, 3, 0, 1},
         2,
         {"........", "........", "........", "........", "11....33", "11....33"}},
        {"a stream cut short in the middle of its indices", {1, 2, 0, 5, 1, 1}, 1, {"....", "....", "2..."}},
        {"runs past the right edge are cut there", {6, 3, 0, 1}, 1, {"....", "....", "3333"}},
    };
    for (const runCase& c : cases) {
        SCOPED_TRACE(c.name);
        dib image = dib::make(8, 4, {}, false);
        image.header.biHeight = 3;
        image.header.biCompression = BI_RLE8;
        image.header.biSizeImage = DWORD(c.stream.size());
        image.bits = c.stream;
        for (int i = 1; i < 4; ++i)
            image.setColour(i, uint32_t(i));
        memorySurface s(4 * c.factor, 3 * c.factor);
        s.setNumbered(0x300000);
        std::vector<uint32_t> before = s.pixels();
        EXPECT_EQ(StretchDIBits(s.dc, 0, 0, 4 * c.factor, 3 * c.factor, 0, 0, 4, 3, image.bits.data(),
                                image.info(), DIB_RGB_COLORS, SRCCOPY),
                  3);
        std::vector<uint32_t> after = s.pixels();
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                char cell = c.rows[size_t(y)][x];
                uint32_t expected = cell == '.' ? before[size_t(y * s.width + x)] : uint32_t(cell - '0');
                EXPECT_EQ(after[size_t(y * s.width + x)], expected) << x << "," << y;
            }
    }

    // Run lengths are for StretchDIBits alone, stored bottom row first, with
    // their length.
    dib image = dib::make(8, 4, {}, false);
    image.header.biHeight = 3;
    image.header.biCompression = BI_RLE8;
    image.header.biSizeImage = 2;
    image.bits = {0, 1};
    memorySurface s(4, 3);
    EXPECT_EQ(SetDIBitsToDevice(s.dc, 0, 0, 4, 3, 0, 0, 0, 3, image.bits.data(), image.info(), DIB_RGB_COLORS), 0);
    image.header.biSizeImage = 0;
    EXPECT_EQ(
        StretchDIBits(s.dc, 0, 0, 4, 3, 0, 0, 4, 3, image.bits.data(), image.info(), DIB_RGB_COLORS, SRCCOPY), 0);
    image.header.biSizeImage = 2;
    image.header.biHeight = -3;
    EXPECT_EQ(
        StretchDIBits(s.dc, 0, 0, 4, 3, 0, 0, 4, 3, image.bits.data(), image.info(), DIB_RGB_COLORS, SRCCOPY), 0);
}

TEST(dib, formatsAndCallsThatCannotBeDrawnDrawNothing)
{
    dib good = dib::make(8, 2, {{1, 1}}, true);
    good.setColour(1, 0x123456);
    struct refusal {
        const char* name;
        void (*spoil)(dib&);
    };
    const refusal refusals[] = {
        {"24 bits per pixel", [](dib& d) { d.header.biBitCount = 24; }},
        {"two planes", [](dib& d) { d.header.biPlanes = 2; }},
        {"compressed", [](dib& d) { d.header.biCompression = 1; }},
        {"a colour table past 256 entries", [](dib& d) { d.header.biClrUsed = 257; }},
        {"a short header", [](dib& d) { d.header.biSize = 12; }},
        {"no width", [](dib& d) { d.header.biWidth = 0; }},
        {"no height", [](dib& d) { d.header.biHeight = 0; }},
    };
    memorySurface s(2, 1);
    for (const refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        dib spoilt = good;
        r.spoil(spoilt);
        s.setAll(0);
        EXPECT_EQ(
            SetDIBitsToDevice(s.dc, 0, 0, 2, 1, 0, 0, 0, 1, spoilt.bits.data(), spoilt.info(), DIB_RGB_COLORS), 0);
        EXPECT_EQ(StretchDIBits(s.dc, 0, 0, 2, 1, 0, 0, 2, 1, spoilt.bits.data(), spoilt.info(), DIB_RGB_COLORS,
                                SRCCOPY),
                  0);
        EXPECT_EQ(s.pixels(), std::vector<uint32_t>(2, 0));
    }
    const void* bits = good.bits.data();
    EXPECT_EQ(SetDIBitsToDevice(s.dc, 0, 0, 2, 1, 0, 0, 0, 1, bits, good.info(), DIB_PAL_COLORS), 0);
    EXPECT_EQ(SetDIBitsToDevice(s.dc, 0, 0, 2, 1, 0, 0, 0, 1, nullptr, good.info(), DIB_RGB_COLORS), 0);
    EXPECT_EQ(SetDIBitsToDevice(s.dc, 0, 0, 2, 1, 0, 0, 0, 1, bits, nullptr, DIB_RGB_COLORS), 0);
    EXPECT_EQ(SetDIBitsToDevice(nullptr, 0, 0, 2, 1, 0, 0, 0, 1, bits, good.info(), DIB_RGB_COLORS), 0);
    EXPECT_EQ(StretchDIBits(s.dc, 0, 0, 2, 1, 0, 0, 2, 1, bits, good.info(), DIB_RGB_COLORS, 0x00660046), 0)
        << "a raster operation other than a copy, AND or OR";
    EXPECT_EQ(StretchDIBits(s.dc, 2, 0, -2, 1, 0, 0, 2, 1, bits, good.info(), DIB_RGB_COLORS, SRCCOPY), 0)
        << "mirroring";
    EXPECT_EQ(s.pixels(), std::vector<uint32_t>(2, 0));
}

} // namespace

// A run-length image that draws every pixel lands exactly where the same
// rows drawn as plain indices do, for any placement, part of the image and
// scale: both clip at the surface's edges and read the same source pixels.
TEST(dib, runLengthsThatDrawEveryPixelMatchPlainRows)
{
    struct placement {
        const char* name;
        int x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight;
    };
    const placement placements[] = {
        {"unscaled, inside", 1, 1, 4, 3, 0, 0, 4, 3},
        {"unscaled, past the top-left corner", -2, -1, 4, 3, 0, 0, 4, 3},
        {"unscaled, past the bottom-right corner", 4, 3, 4, 3, 0, 0, 4, 3},
        {"unscaled, part of the image", 0, 1, 2, 2, 1, 1, 2, 2},
        {"twice as large, part off the surface", -1, 0, 8, 6, 0, 0, 4, 3},
        {"three halves", 0, 0, 6, 3, 0, 0, 4, 2},
    };
    const std::vector<std::vector<uint32_t>> rows = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    dib plain = dib::make(8, 4, rows, false);
    // The same rows, bottom row first: three indices, a run of one, then the line's end.
    dib runs = plain;
    runs.bits.clear();
    for (size_t r = rows.size(); r-- > 0;) {
        const std::vector<uint8_t> line = {
            0, 3, uint8_t(rows[r][0]), uint8_t(rows[r][1]), uint8_t(rows[r][2]), 0, 1, uint8_t(rows[r][3]), 0, 0};
        runs.bits.insert(runs.bits.end(), line.begin(), line.end());
    }
    runs.bits.push_back(0), runs.bits.push_back(1);
    runs.header.biCompression = BI_RLE8;
    runs.header.biSizeImage = DWORD(runs.bits.size());
    for (int i = 1; i <= 12; ++i)
        plain.setColour(i, 0x010000u * uint32_t(i)), runs.setColour(i, 0x010000u * uint32_t(i));
    for (const placement& p : placements) {
        SCOPED_TRACE(p.name);
        memorySurface expected(7, 5), drawn(7, 5);
        expected.setNumbered(0x300000);
        drawn.setNumbered(0x300000);
        StretchDIBits(expected.dc, p.x, p.y, p.width, p.height, p.sourceX, p.sourceY, p.sourceWidth,
                      p.sourceHeight, plain.bits.data(), plain.info(), DIB_RGB_COLORS, SRCCOPY);
        StretchDIBits(drawn.dc, p.x, p.y, p.width, p.height, p.sourceX, p.sourceY, p.sourceWidth, p.sourceHeight,
                      runs.bits.data(), runs.info(), DIB_RGB_COLORS, SRCCOPY);
        EXPECT_EQ(drawn.pixels(), expected.pixels());
    }
}

// Long rows of 8-bit indices take every pixel's colour from the table, as
// plain rows and as run-length literals: stretches whose indices all lie
// below 16 and stretches that reach past it (at their start, middle or end),
// rows of lengths around the 32 pixels converted at once, and nothing
// written past the row's end.
TEST(dib, longRowsOfSmallAndLargeIndicesTakeEveryColour)
{
    auto colourOf = [](uint32_t i) { return 0x010000u * i + 0x000100u * (255 - i) + ((i * 7) & 0xFF); };
    auto indexAt = [](int x, int width) {
        int chunk = x / 32, within = x % 32;
        bool large = (chunk % 4 == 1 && within == 0) || (chunk % 4 == 2 && within == 17) ||
                     (chunk % 4 == 3 && within == 31) || x == width - 1;
        return uint8_t(large ? 16 + (x * 13) % 240 : (x * 5) % 16);
    };
    for (int width : {1, 31, 32, 33, 64, 95, 160, 250}) {
        SCOPED_TRACE(width);
        std::vector<uint32_t> row(static_cast<size_t>(width));
        for (int x = 0; x < width; ++x)
            row[size_t(x)] = indexAt(x, width);
        dib plain = dib::make(8, width, {row}, true);
        dib runs = dib::make(8, width, {}, false);
        runs.header.biHeight = 1;
        runs.header.biCompression = BI_RLE8;
        runs.bits = {0, uint8_t(width)};
        if (width < 3)
            runs.bits = {1, uint8_t(row[0])};
        else
            for (uint32_t index : row)
                runs.bits.push_back(uint8_t(index));
        if (runs.bits.size() % 2)
            runs.bits.push_back(0);
        runs.bits.insert(runs.bits.end(), {0, 0, 0, 1});
        runs.header.biSizeImage = DWORD(runs.bits.size());
        for (int i = 0; i < 256; ++i)
            plain.setColour(i, colourOf(uint32_t(i))), runs.setColour(i, colourOf(uint32_t(i)));
        for (const dib* image : {&plain, &runs}) {
            memorySurface s(width + 3, 1);
            s.setAll(0x00EEEEEE);
            EXPECT_EQ(StretchDIBits(s.dc, 1, 0, width, 1, 0, 0, width, 1, image->bits.data(), image->info(),
                                    DIB_RGB_COLORS, SRCCOPY),
                      1);
            std::vector<uint32_t> expected(size_t(width + 3), 0x00EEEEEE);
            for (int x = 0; x < width; ++x)
                expected[size_t(x + 1)] = colourOf(row[size_t(x)]);
            EXPECT_EQ(s.pixels(), expected) << (image == &plain ? "plain rows" : "run lengths");
        }
    }
}
