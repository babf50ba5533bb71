// Bitmaps whose pixels the caller writes through a pointer (CreateDIBSection):
// the pointer holds what the GDI reads, zero at first also where a large
// surface reuses memory given back; a drawing of the pixels onto themselves
// copies nothing yet makes a repeated copy take the change; the formats and
// arguments it does not support give null; the memory goes with the bitmap.
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

#include "platform/software/surfaceAccess.h"
#include "surfaceFixture.h"

namespace {

BITMAPINFO sectionInfo(int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    return info;
}

// A DIB section selected into its own memory context.
struct section {
    section(int width, int height) : width(width), height(height)
    {
        const BITMAPINFO info = sectionInfo(width, height);
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        pixels = static_cast<uint32_t*>(bits);
        dc = CreateCompatibleDC(nullptr);
        saved = SelectObject(dc, bitmap);
    }
    ~section()
    {
        SelectObject(dc, saved);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    section(const section&) = delete;
    section& operator=(const section&) = delete;

    std::vector<uint32_t> read() const
    {
        std::vector<uint32_t> out(size_t(width) * size_t(height));
        GetBitmapBits(bitmap, LONG(out.size() * 4), out.data());
        return out;
    }
    // The rectangle's pixels drawn onto themselves: what the caller changed there.
    // The ways of drawing the pixels onto themselves; each returns the scan
    // lines read.
    enum class telling { wholeImage, rowsFromTheRectangle, stretched };
    int sayChanged(int x, int y, int w, int h, telling how) const
    {
        const BITMAPINFO info = sectionInfo(width, height);
        switch (how) {
        case telling::wholeImage:
            return SetDIBitsToDevice(dc, x, y, DWORD(w), DWORD(h), x, height - y - h, 0, UINT(height), pixels,
                                     &info, DIB_RGB_COLORS);
        case telling::rowsFromTheRectangle: {
            const BITMAPINFO rows = sectionInfo(width, h);
            return SetDIBitsToDevice(dc, x, y, DWORD(w), DWORD(h), x, 0, 0, UINT(h), pixels + y * width, &rows,
                                     DIB_RGB_COLORS);
        }
        case telling::stretched:
            return StretchDIBits(dc, x, y, w, h, x, height - y - h, w, h, pixels, &info, DIB_RGB_COLORS, SRCCOPY);
        }
        return 0;
    }

    int width;
    int height;
    HBITMAP bitmap = nullptr;
    uint32_t* pixels = nullptr;
    HDC dc = nullptr;
    HGDIOBJ saved = nullptr;
};

TEST(dibSection, thePointerHoldsWhatTheGdiReadsZeroAtFirst)
{
    // Small and large (arena-backed where there are arenas): a large one
    // made where a numbered bitmap was shows none of its pixels.
    for (int side : {3, 300}) {
        SCOPED_TRACE(side);
        {
            memorySurface before(side, side);
            before.setNumbered(0x100000);
        }
        section s(side, side);
        ASSERT_NE(s.bitmap, nullptr);
        ASSERT_NE(s.pixels, nullptr);
        const std::vector<uint32_t> zero(size_t(side) * size_t(side), 0);
        EXPECT_EQ(std::memcmp(s.pixels, zero.data(), zero.size() * 4), 0);
        EXPECT_EQ(s.read(), zero);
        for (int i = 0; i < side * side; ++i)
            s.pixels[i] = 0x010203u * uint32_t(i % 50);
        EXPECT_EQ(s.read(), std::vector<uint32_t>(s.pixels, s.pixels + side * side));
        EXPECT_EQ(GetPixel(s.dc, side - 1, 1), colorrefFromPixel(s.pixels[side + side - 1]));
        // A top byte written against the rule is no part of the colour read.
        s.pixels[side] = 0xAB123456u;
        EXPECT_EQ(GetPixel(s.dc, 0, 1), RGB(0x12, 0x34, 0x56));
        // And GDI drawing lands where the pointer reads.
        RECT one{1, 2, 2, 3};
        HBRUSH brush = CreateSolidBrush(RGB(0x11, 0x22, 0x33));
        FillRect(s.dc, &one, brush);
        DeleteObject(brush);
        EXPECT_EQ(s.pixels[2 * side + 1], 0x112233u);
        BITMAP described{};
        ASSERT_EQ(GetObjectW(s.bitmap, sizeof described, &described), int(sizeof described));
        EXPECT_EQ(described.bmBits, s.pixels);
        EXPECT_EQ(described.bmWidth, side);
        EXPECT_EQ(described.bmHeight, side);
    }
}

// A window repainted from the bitmap every tick repeats the same copy, which
// copies only what changed since: writes through the pointer arrive once the
// bitmap is told of them, and the telling draws nothing itself.
TEST(dibSection, writesArriveInARepeatedCopyOnceDrawnOntoThemselves)
{
    struct changeCase {
        const char* name;
        int x, y, width, height; // what is written, and told
    };
    const changeCase cases[] = {
        {"one pixel", 2, 1, 1, 1},
        {"a rectangle at the far corner", 3, 2, 2, 2},
        {"the whole bitmap", 0, 0, 5, 4},
    };
    const struct {
        const char* name;
        section::telling how;
        bool stretch; // the copy: StretchBlt, else BitBlt
        int scanLines(int height) const { return how == section::telling::wholeImage ? 4 : height; }
    } tellings[] = {
        {"the whole image, BitBlt", section::telling::wholeImage, false},
        {"the rectangle's rows, StretchBlt", section::telling::rowsFromTheRectangle, true},
        {"StretchDIBits, StretchBlt", section::telling::stretched, true},
    };
    for (const changeCase& c : cases) {
        for (const auto& t : tellings) {
            const bool stretch = t.stretch;
            SCOPED_TRACE(testing::Message() << c.name << ", " << t.name);
            section s(5, 4);
            for (int i = 0; i < 20; ++i)
                s.pixels[i] = 0x100000u + uint32_t(i);
            memorySurface window(7, 6);
            window.setAll(0xEEEEEE);
            auto copy = [&] {
                return stretch ? StretchBlt(window.dc, 1, 1, 5, 4, s.dc, 0, 0, 5, 4, SRCCOPY)
                               : BitBlt(window.dc, 1, 1, 5, 4, s.dc, 0, 0, SRCCOPY);
            };
            EXPECT_TRUE(copy());
            for (int y = c.y; y < c.y + c.height; ++y)
                for (int x = c.x; x < c.x + c.width; ++x)
                    s.pixels[y * 5 + x] = 0x00AA00u + uint32_t(y * 5 + x);
            // A top byte left set shows that the telling copied nothing:
            // a copy of 32-bit pixels clears it.
            s.pixels[c.y * 5 + c.x] |= 0xFF000000u;
            const std::vector<uint32_t> written(s.pixels, s.pixels + 20);
            EXPECT_EQ(s.sayChanged(c.x, c.y, c.width, c.height, t.how), t.scanLines(c.height));
            EXPECT_EQ(std::vector<uint32_t>(s.pixels, s.pixels + 20), written);
            EXPECT_TRUE(copy());
            std::vector<uint32_t> expected(42, 0xEEEEEE);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 5; ++x)
                    expected[size_t((y + 1) * 7 + x + 1)] = written[size_t(y * 5 + x)];
            EXPECT_EQ(window.pixels(), expected);
        }
    }
}

// Drawings from the bitmap's own memory that are not the identity copy as
// they always did: shifted, scaled, or of another row length.
TEST(dibSection, drawingsFromItsMemoryThatMovePixelsStillCopy)
{
    section s(4, 3);
    for (int i = 0; i < 12; ++i)
        s.pixels[i] = 0x100000u + uint32_t(i);
    const BITMAPINFO info = sectionInfo(4, 3);
    // Row 0 drawn over row 1 (one row of the image, from the pointer).
    BITMAPINFO oneRow = sectionInfo(4, 1);
    EXPECT_EQ(SetDIBitsToDevice(s.dc, 0, 1, 4, 1, 0, 0, 0, 1, s.pixels, &oneRow, DIB_RGB_COLORS), 1);
    EXPECT_EQ(s.pixels[4], 0x100000u);
    EXPECT_EQ(s.pixels[7], 0x100003u);
    // Column 0 stretched over the whole bitmap.
    EXPECT_EQ(StretchDIBits(s.dc, 0, 0, 4, 3, 0, 0, 1, 3, s.pixels, &info, DIB_RGB_COLORS, SRCCOPY), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(s.pixels[y * 4 + x], s.pixels[y * 4]) << x << "," << y;
}

TEST(dibSection, unsupportedFormatsAndArgumentsGiveNull)
{
    struct badCase {
        const char* name;
        void (*spoil)(BITMAPINFO& info, UINT& usage, HANDLE& mapping, HDC& dc);
    };
    static int mappingStandIn;
    const badCase cases[] = {
        {"bottom row first", [](BITMAPINFO& i, UINT&, HANDLE&, HDC&) { i.bmiHeader.biHeight = 4; }},
        {"no height", [](BITMAPINFO& i, UINT&, HANDLE&, HDC&) { i.bmiHeader.biHeight = 0; }},
        {"no width", [](BITMAPINFO& i, UINT&, HANDLE&, HDC&) { i.bmiHeader.biWidth = 0; }},
        {"negative width", [](BITMAPINFO& i, UINT&, HANDLE&, HDC&) { i.bmiHeader.biWidth = -4; }},
        {"8 bits per pixel", [](BITMAPINFO& i, UINT&, HANDLE&, HDC&) { i.bmiHeader.biBitCount = 8; }},
        {"24 bits per pixel", [](BITMAPINFO& i, UINT&, HANDLE&, HDC&) { i.bmiHeader.biBitCount = 24; }},
        {"two planes", [](BITMAPINFO& i, UINT&, HANDLE&, HDC&) { i.bmiHeader.biPlanes = 2; }},
        {"run lengths", [](BITMAPINFO& i, UINT&, HANDLE&, HDC&) { i.bmiHeader.biCompression = BI_RLE8; }},
        {"a short header", [](BITMAPINFO& i, UINT&, HANDLE&, HDC&) { i.bmiHeader.biSize = 12; }},
        {"palette colours", [](BITMAPINFO&, UINT& u, HANDLE&, HDC&) { u = DIB_PAL_COLORS; }},
        {"a file mapping", [](BITMAPINFO&, UINT&, HANDLE& m, HDC&) { m = &mappingStandIn; }},
        {"a stale context",
         [](BITMAPINFO&, UINT&, HANDLE&, HDC& dc) {
             dc = CreateCompatibleDC(nullptr);
             DeleteDC(dc);
         }},
        {"too large",
         [](BITMAPINFO& i, UINT&, HANDLE&, HDC&) {
             i.bmiHeader.biWidth = 65536;
             i.bmiHeader.biHeight = -65536;
         }},
    };
    for (const badCase& c : cases) {
        SCOPED_TRACE(c.name);
        BITMAPINFO info = sectionInfo(4, 4);
        UINT usage = DIB_RGB_COLORS;
        HANDLE mapping = nullptr;
        HDC dc = nullptr;
        c.spoil(info, usage, mapping, dc);
        void* bits = &mappingStandIn;
        EXPECT_EQ(CreateDIBSection(dc, &info, usage, &bits, mapping, 0), nullptr);
        EXPECT_EQ(bits, nullptr);
    }
    void* bits = &mappingStandIn;
    EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
    // Without somewhere to put the pointer the bitmap is still made.
    const BITMAPINFO info = sectionInfo(2, 2);
    HBITMAP blind = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
    EXPECT_NE(blind, nullptr);
    EXPECT_TRUE(DeleteObject(blind));
}

TEST(dibSection, theBitmapFreesItsMemory)
{
    DeleteDC(CreateCompatibleDC(nullptr)); // the stock bitmap, made on first use
    const uint64_t base = surfaceBytesInUse();
    for (int side : {8, 400}) {
        {
            section s(side, side);
            ASSERT_NE(s.bitmap, nullptr);
            EXPECT_EQ(surfaceBytesInUse(), base + uint64_t(side) * side * 4);
            // Still selected: not deleted, the pixels stay.
            EXPECT_FALSE(DeleteObject(s.bitmap));
            s.pixels[0] = 1;
        }
        EXPECT_EQ(surfaceBytesInUse(), base);
    }
}

} // namespace
