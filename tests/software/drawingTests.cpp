// What fills and copies put into surfaces: clipping at every edge, negative
// origins and huge sizes, colour conversion, stretching, overlapping copies,
// and the sizes for which no surface can be had.
#include <climits>
#include <cstdint>
#include <gtest/gtest.h>
#include <iterator>

#include "platform/software/surfaceAccess.h"
#include "surfaceFixture.h"

namespace {

// Right and bottom are exclusive, so {3, 3, 4, 4} is one pixel.
struct fillCase {
    const char* name;
    RECT rect;
};

TEST(drawing, fillRectFillsExactlyTheClippedRectangle)
{
    const fillCase cases[] = {
        {"inside", {2, 1, 5, 4}},
        {"one pixel", {3, 3, 4, 4}},
        {"past the left and top", {-3, -2, 2, 1}},
        {"past the right and bottom", {6, 4, 20, 30}},
        {"whole plane", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
        {"entirely left", {-10, 0, 0, 6}},
        {"entirely below", {0, 6, 8, 9}},
        {"empty", {4, 4, 4, 5}},
        {"inverted", {5, 5, 2, 2}},
    };
    // RGB() keeps red in the low byte, giving 0x563412, while a surface pixel keeps red in the
    // third byte. The fill must swap them, hence the expected 0x00123456.
    HBRUSH brush = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
    for (const fillCase& c : cases) {
        SCOPED_TRACE(c.name);
        memorySurface s(8, 6);
        s.setAll(0x00ABCDEF);
        // The call reports success even when clipping leaves nothing, as for the empty, inverted
        // and wholly outside rectangles.
        EXPECT_EQ(FillRect(s.dc, &c.rect, brush), 1);
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                // Plain comparisons against the unclipped rectangle do the clipping, since x and y
                // stay on the surface. {6, 4, 20, 30} leaves columns 6 to 7 of rows 4 to 5, and
                // {5, 5, 2, 2} holds for no pixel.
                bool inside = x >= c.rect.left && x < c.rect.right && y >= c.rect.top && y < c.rect.bottom;
                EXPECT_EQ(s.at(x, y), inside ? 0x00123456u : 0x00ABCDEFu) << x << "," << y;
            }
    }
    DeleteObject(brush);
}

TEST(drawing, colourValuesConvertBetweenColorrefAndPixels)
{
    memorySurface s(2, 1);
    // The returned value is a COLORREF (0xCCBBAA here), not the stored pixel 0x00AABBCC.
    EXPECT_EQ(SetPixel(s.dc, 0, 0, RGB(0xAA, 0xBB, 0xCC)), RGB(0xAA, 0xBB, 0xCC));
    EXPECT_EQ(s.at(0, 0), 0x00AABBCCu);
    EXPECT_EQ(GetPixel(s.dc, 0, 0), RGB(0xAA, 0xBB, 0xCC));
    // Column 2 is the first one past a width of 2, so this checks the exact edge.
    EXPECT_EQ(GetPixel(s.dc, 2, 0), CLR_INVALID);
    EXPECT_EQ(GetPixel(s.dc, -1, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(s.dc, 0, 1, RGB(1, 2, 3)), CLR_INVALID);
    // The one pixel never set successfully still holds the zero a new surface starts with.
    EXPECT_EQ(s.at(1, 0), 0u);
}

TEST(drawing, stockBrushesPaintTheirColours)
{
    memorySurface s(5, 1);
    s.setAll(0x00777777);
    const int stock[] = {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH};
    // Each stock brush gets its own one-pixel column, so the final comparison lists the colours in
    // the order of the array.
    for (int i = 0; i < 5; ++i) {
        RECT r{i, 0, i + 1, 1};
        FillRect(s.dc, &r, reinterpret_cast<HBRUSH>(GetStockObject(stock[i])));
    }
    // This runs last and covers all five columns: the null brush must report success yet leave
    // every colour painted before it.
    RECT all{0, 0, 5, 1};
    EXPECT_EQ(FillRect(s.dc, &all, reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH))), 1);
    EXPECT_EQ(s.pixels(), (std::vector<uint32_t>{0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000}));
}

void bitBltCase(memorySurface& destination, const memorySurface& source, const copyCase& c)
{
    EXPECT_TRUE(BitBlt(destination.dc, c.x, c.y, c.width, c.height, source.dc, c.sourceX, c.sourceY, SRCCOPY));
}

// Shared by three tests, all with a 6 x 4 source. The outcome is computed by expectCopy, so a new
// case needs only its numbers. For "past the source's far edges", only source columns 3 to 5 and
// rows 2 to 3 exist, so a 3 x 2 block lands at (0, 0) and the rest keeps its fill.
const copyCase copyCases[] = {
    {"whole source", 1, 1, 6, 4, 0, 0},
    {"part of the source", 2, 0, 3, 2, 1, 1},
    {"negative destination", -2, -1, 6, 4, 0, 0},
    {"negative source", 0, 0, 6, 4, -3, -2},
    {"past the destination's far edges", 5, 4, 6, 4, 0, 0},
    {"past the source's far edges", 0, 0, 8, 6, 3, 2},
    {"huge size", 0, 0, INT_MAX, INT_MAX, 0, 0},
    {"huge offsets", INT_MAX - 2, INT_MAX - 2, 6, 4, 0, 0},
    {"far negative source", 0, 0, 4, 4, INT_MIN, INT_MIN},
    {"negative size", 3, 3, -2, -2, 0, 0},
    {"zero size", 0, 0, 0, 4, 0, 0},
};

TEST(drawing, bitBltCopiesTheRectangleClippedToBothSurfaces)
{
    memorySurface source(6, 4);
    source.setNumbered(0x100000);
    checkCopyCases(copyCases, source, 8, 6, bitBltCase);
}

// Surfaces of one width: copies of whole rows, which lie end to end on both
// sides, land as any other copy does; within one surface too.
TEST(drawing, bitBltOfWholeRowsBetweenSurfacesOfOneWidth)
{
    memorySurface source(6, 4);
    source.setNumbered(0x100000);
    std::vector<copyCase> cases(std::begin(copyCases), std::end(copyCases));
    cases.push_back({"whole rows, lower down", 0, 1, 6, 3, 0, 0});
    cases.push_back({"whole rows from lower down", 0, 0, 6, 2, 0, 2});
    cases.push_back({"whole rows past the bottom", 0, 3, 6, 4, 0, 0});
    checkCopyCases(cases, source, 6, 6, bitBltCase);

    memorySurface s(6, 3);
    s.setNumbered(0x100000);
    EXPECT_TRUE(BitBlt(s.dc, 0, 1, 6, 2, s.dc, 0, 0, SRCCOPY));
    std::vector<uint32_t> p = s.pixels();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(p[size_t(y * 6 + x)], 0x100000u + uint32_t((y == 0 ? 0 : y - 1) * 16 + x)) << x << "," << y;
}

// Rows of every width from one pixel past the short rows a copy makes in
// place: each lands exactly, its neighbours untouched on both sides.
TEST(drawing, bitBltOfShortRowsCopiesEveryWidthExactly)
{
    memorySurface source(16, 3);
    source.setNumbered(0x100000);
    std::vector<copyCase> cases;
    for (int width = 1; width <= 12; ++width)
        cases.push_back({"short rows", 2, 1, width, 2, 3, 1});
    checkCopyCases(cases, source, 16, 4, [](memorySurface& d, const memorySurface& s, const copyCase& c) {
        SCOPED_TRACE(c.width);
        bitBltCase(d, s, c);
    });
}

TEST(drawing, stretchBltOfEqualSizesIsThePlainCopy)
{
    memorySurface source(6, 4);
    source.setNumbered(0x100000);
    checkCopyCases(copyCases, source, 8, 6, [](memorySurface& d, const memorySurface& s, const copyCase& c) {
        StretchBlt(d.dc, c.x, c.y, c.width, c.height, s.dc, c.sourceX, c.sourceY, c.width, c.height, SRCCOPY);
    });
}

TEST(drawing, stretchBltScalesToTheNearestPixelAndANullSourceDrawsNothing)
{
    memorySurface source(2, 2);
    source.setNumbered(0x100000);
    memorySurface destination(5, 4);
    destination.setAll(0x00EEEEEE);
    EXPECT_FALSE(StretchBlt(destination.dc, 0, 0, 4, 4, nullptr, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(destination.pixels(), std::vector<uint32_t>(20, 0x00EEEEEE));

    EXPECT_TRUE(StretchBlt(destination.dc, 1, 0, 4, 4, source.dc, 0, 0, 2, 2, SRCCOPY));
    const uint32_t e = 0xEEEEEE, a = 0x100000, b = 0x100001, c = 0x100010, d = 0x100011;
    EXPECT_EQ(destination.pixels(),
              (std::vector<uint32_t>{e, a, a, b, b, e, a, a, b, b, e, c, c, d, d, e, c, c, d, d}));
}

TEST(drawing, copyWithinOneSurfaceReadsThePixelsFromBeforeTheCopy)
{
    memorySurface s(6, 3);
    s.setNumbered(0x100000);
    // The copy shifts down and right by one, so source and destination overlap. Pixel (1, 1) is
    // overwritten with 0x100000, yet its old value 0x100011 must reach (2, 2).
    EXPECT_TRUE(BitBlt(s.dc, 1, 1, 5, 2, s.dc, 0, 0, SRCCOPY));
    std::vector<uint32_t> p = s.pixels();
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 6; ++x)
            EXPECT_EQ(p[size_t(y * 6 + x)], 0x100000u + uint32_t((y - 1) * 16 + x - 1)) << x << "," << y;
    // Row 0 and column 0 lie outside the destination rectangle and keep their numbers.
    EXPECT_EQ(p[0], 0x100000u);
    EXPECT_EQ(p[6], 0x100010u);
}

TEST(drawing, blacknessAndWhitenessFillWithoutASource)
{
    memorySurface s(3, 1);
    s.setAll(0x123456);
    EXPECT_TRUE(BitBlt(s.dc, 0, 0, 1, 1, nullptr, 0, 0, BLACKNESS));
    // The 5 x 5 rectangle is clipped to the single pixel at column 2.
    EXPECT_TRUE(BitBlt(s.dc, 2, 0, 5, 5, nullptr, 0, 0, WHITENESS));
    EXPECT_FALSE(BitBlt(s.dc, 0, 0, 3, 1, s.dc, 0, 0, 0x00EE0086u)); // SRCPAINT is not carried out
    // The middle pixel shows both that the fills stayed within their rectangles and that the
    // refused operation drew nothing.
    EXPECT_EQ(s.pixels(), (std::vector<uint32_t>{0, 0x123456, 0xFFFFFF}));
}

TEST(drawing, newBitmapsAreZeroFilledAndReportTheirSize)
{
    memorySurface s(7, 5);
    EXPECT_EQ(s.pixels(), std::vector<uint32_t>(35, 0));
    BITMAP info{};
    EXPECT_EQ(GetObjectW(s.bitmap, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmWidth, 7);
    EXPECT_EQ(info.bmHeight, 5);
    EXPECT_EQ(info.bmBitsPixel, 32);
    // 7 pixels of 4 bytes each; 32-bit rows need no padding.
    EXPECT_EQ(info.bmWidthBytes, 28);
}

TEST(drawing, createBitmapTakesRowsOfPixels)
{
    const uint32_t rows[6] = {1, 2, 3, 4, 5, 6};
    HBITMAP bitmap = CreateBitmap(3, 2, 1, 32, rows);
    uint32_t back[6] = {};
    EXPECT_EQ(GetBitmapBits(bitmap, sizeof back, back), LONG(sizeof back));
    EXPECT_EQ(std::vector<uint32_t>(back, back + 6), std::vector<uint32_t>(rows, rows + 6));
    uint32_t part[2] = {9, 9};
    // A buffer size smaller than the bitmap limits the read: 4 bytes are one pixel, and the second
    // element must keep its 9.
    EXPECT_EQ(GetBitmapBits(bitmap, 4, part), 4);
    EXPECT_EQ(part[1], 9u);
    EXPECT_EQ(CreateBitmap(3, 2, 1, 8, rows), nullptr);
    DeleteObject(bitmap);
}

TEST(drawing, surfacesThatCannotBeHadGiveNull)
{
    const struct {
        int width, height;
    } sizes[] = {{0, 1},       {1, 0},      {-1, 5}, {5, INT_MIN}, {65535, 65535}, {INT_MAX, INT_MAX},
                 {INT_MAX, 1}, {8193, 8193}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        EXPECT_EQ(CreateCompatibleBitmap(nullptr, size.width, size.height), nullptr);
        EXPECT_EQ(CreateBitmap(size.width, size.height, 1, 32, nullptr), nullptr);
    }
    // A surface of exactly the largest size is still had.
    HBITMAP largest = CreateCompatibleBitmap(nullptr, 8192, 8192);
    EXPECT_NE(largest, nullptr);
    DeleteObject(largest);
}

TEST(drawing, theTotalMemoryLimitRefusesSurfacesPastIt)
{
    // The stock 1x1 bitmap of memory contexts is made on first use; let it
    // exist before the count is taken, whichever test runs first.
    DeleteDC(CreateCompatibleDC(nullptr));
    DeleteObject(CreateCompatibleBitmap(nullptr, 1, 1));
    // The limit is set relative to what is already in use, so surfaces alive from elsewhere don't
    // change the outcome. 1000 spare bytes hold one 800-byte surface but not two.
    uint64_t base = surfaceBytesInUse();
    setSurfaceMemoryLimits(uint64_t(256) << 20, base + 1000);
    HBITMAP first = CreateCompatibleBitmap(nullptr, 10, 20);  // 800 bytes
    HBITMAP second = CreateCompatibleBitmap(nullptr, 10, 20); // would pass the limit
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    DeleteObject(first);
    // Returning to the starting count shows that the freed surface was given back and the refused
    // one was never charged.
    EXPECT_EQ(surfaceBytesInUse(), base);
    second = CreateCompatibleBitmap(nullptr, 10, 20);
    EXPECT_NE(second, nullptr);
    DeleteObject(second);
    // The limits are not tied to one surface and would outlast this test, so the usual ones are
    // put back. The checks above are EXPECT, not ASSERT, so a failed one still lets this run.
    setSurfaceMemoryLimits(uint64_t(256) << 20, uint64_t(2) << 30);
}

} // namespace

namespace {

// Draws a 32-bit image of `width` x `height` pixels of one colour at (x, y).
void drawPixels(HDC dc, int x, int y, int width, int height, uint32_t pixel)
{
    std::vector<uint32_t> bits(size_t(width * height), pixel);
    BITMAPINFO image{};
    // The negative height marks the rows as stored top first. 32-bit rows are tightly packed and
    // need no colour table, so the vector of width x height pixels is the complete image.
    image.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    SetDIBitsToDevice(dc, x, y, DWORD(width), DWORD(height), 0, 0, 0, UINT(height), bits.data(), &image,
                      DIB_RGB_COLORS);
}

} // namespace

// The same copy made again (a window repainted from its frame every tick)
// copies only what changed, so every change since the copy before, to
// either surface, must still arrive.
TEST(drawing, aCopyMadeAgainBringsEveryChangeSince)
{
    struct changeCase {
        const char* name;
        void (*change)(memorySurface& source, memorySurface& destination, memorySurface& other);
    };
    const changeCase cases[] = {
        {"nothing", [](memorySurface&, memorySurface&, memorySurface&) {}},
        {"an image drawn into the source",
         [](memorySurface& s, memorySurface&, memorySurface&) { drawPixels(s.dc, 1, 1, 2, 2, 0x0000AA); }},
        {"two images drawn into the source, apart",
         [](memorySurface& s, memorySurface&, memorySurface&) {
             drawPixels(s.dc, 0, 0, 1, 1, 0x0000AA);
             drawPixels(s.dc, 4, 3, 1, 1, 0x0000BB);
         }},
        {"more images drawn into the source than are remembered",
         [](memorySurface& s, memorySurface&, memorySurface&) {
             for (int i = 0; i < 6; ++i)
                 drawPixels(s.dc, i % 5, i % 4, 1, 1, 0x0000A0u + uint32_t(i));
         }},
        {"the source filled", [](memorySurface& s, memorySurface&, memorySurface&) { s.setAll(0x00CC00); }},
        {"the source copied into from elsewhere",
         [](memorySurface& s, memorySurface&, memorySurface& o) {
             BitBlt(s.dc, 2, 1, 2, 2, o.dc, 0, 0, SRCCOPY);
         }},
        {"the destination drawn on",
         [](memorySurface& s, memorySurface& d, memorySurface&) {
             drawPixels(d.dc, 2, 2, 2, 2, 0x0000DD);
             drawPixels(s.dc, 0, 0, 1, 1, 0x0000AA);
         }},
        {"the destination filled", [](memorySurface&, memorySurface& d, memorySurface&) { d.setAll(0xDDDDDD); }},
        {"the destination copied into from elsewhere",
         [](memorySurface&, memorySurface& d, memorySurface& o) {
             BitBlt(d.dc, 0, 0, 6, 5, o.dc, 0, 0, SRCCOPY);
         }},
        {"the same source copied to another place between",
         [](memorySurface& s, memorySurface& d, memorySurface&) {
             BitBlt(d.dc, 0, 0, 4, 3, s.dc, 1, 1, SRCCOPY);
         }},
        {"the destination drawn on beside the copy",
         [](memorySurface& s, memorySurface& d, memorySurface&) {
             drawPixels(d.dc, 0, 0, 6, 1, 0x0000DD);
             drawPixels(d.dc, 5, 1, 1, 4, 0x0000DE);
             drawPixels(s.dc, 3, 2, 1, 1, 0x0000AA);
         }},
        {"another source copied beside it by turns",
         [](memorySurface& s, memorySurface& d, memorySurface& o) {
             BitBlt(d.dc, 0, 4, 6, 1, o.dc, 0, 0, SRCCOPY);
             BitBlt(d.dc, 1, 1, 4, 3, s.dc, 0, 0, SRCCOPY);
             drawPixels(o.dc, 0, 0, 6, 1, 0x0000BB);
             BitBlt(d.dc, 0, 4, 6, 1, o.dc, 0, 0, SRCCOPY);
             drawPixels(s.dc, 1, 0, 1, 1, 0x0000AA);
         }},
        {"another source copied over part of it",
         [](memorySurface& s, memorySurface& d, memorySurface& o) {
             BitBlt(d.dc, 3, 2, 2, 2, o.dc, 0, 0, SRCCOPY);
             drawPixels(s.dc, 0, 0, 1, 1, 0x0000AA);
         }},
        {"more changes beside it than are remembered",
         [](memorySurface&, memorySurface& d, memorySurface&) {
             for (int i = 0; i < 6; ++i)
                 drawPixels(d.dc, 0, i % 5, 1, 1, 0x0000D0u + uint32_t(i));
             drawPixels(d.dc, 2, 2, 1, 1, 0x0000DD);
             for (int i = 0; i < 6; ++i)
                 drawPixels(d.dc, 5, i % 5, 1, 1, 0x0000E0u + uint32_t(i));
         }},
    };
    for (const changeCase& c : cases) {
        SCOPED_TRACE(c.name);
        memorySurface source(5, 4), destination(6, 5), other(6, 5);
        source.setNumbered(0x100000);
        destination.setAll(0x00EEEEEE);
        other.setNumbered(0x200000);
        EXPECT_TRUE(BitBlt(destination.dc, 1, 1, 4, 3, source.dc, 0, 0, SRCCOPY));
        c.change(source, destination, other);
        std::vector<uint32_t> expected = destination.pixels();
        const std::vector<uint32_t> from = source.pixels();
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                expected[size_t((y + 1) * 6 + x + 1)] = from[size_t(y * 5 + x)];
        EXPECT_TRUE(BitBlt(destination.dc, 1, 1, 4, 3, source.dc, 0, 0, SRCCOPY));
        EXPECT_EQ(destination.pixels(), expected);
        EXPECT_TRUE(StretchBlt(destination.dc, 1, 1, 4, 3, source.dc, 0, 0, 4, 3, SRCCOPY));
        EXPECT_EQ(destination.pixels(), expected);
    }
}
