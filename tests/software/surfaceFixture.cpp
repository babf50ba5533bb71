// The memorySurface test fixture.
#include "surfaceFixture.h"

#include <gtest/gtest.h>

// Ties a bitmap and a memory device context together for the life of one object, and checks copies
// made between such pairs. Drawing goes through the context, while pixels are set and read
// straight on the bitmap. For each case checkCopyCases fills a fresh destination, runs the copy
// under test, and expectCopy then works out every pixel anew.
memorySurface::memorySurface(int w, int h) : width(w), height(h)
{
    bitmap = CreateCompatibleBitmap(nullptr, w, h);
    dc = CreateCompatibleDC(nullptr);
    saved = SelectObject(dc, bitmap);
}

memorySurface::~memorySurface()
{
    // The earlier object goes back first, since a bitmap still selected into a context cannot be
    // deleted.
    SelectObject(dc, saved);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

std::vector<uint32_t> memorySurface::pixels() const
{
    // Pixels the read leaves unwritten keep this filler, so a short read shows up as a mismatch.
    std::vector<uint32_t> result(size_t(width * height), 0xDEADBEEF);
    GetBitmapBits(bitmap, LONG(result.size() * 4), result.data());
    return result;
}

void memorySurface::setAll(uint32_t pixel)
{
    std::vector<uint32_t> values(size_t(width * height), pixel);
    SetBitmapBits(bitmap, DWORD(values.size() * 4), values.data());
}

void memorySurface::setNumbered(uint32_t base)
{
    std::vector<uint32_t> values(size_t(width * height));
    // expectCopy repeats this formula with its step of 16 per row; change both together.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            values[size_t(y * width + x)] = base + uint32_t(y * 16 + x);
    SetBitmapBits(bitmap, DWORD(values.size() * 4), values.data());
}

void expectCopy(const memorySurface& destination, const copyCase& c, int sourceWidth, int sourceHeight)
{
    for (int y = 0; y < destination.height; ++y)
        for (int x = 0; x < destination.width; ++x) {
            // With c.x = 10 and sourceX = 3, destination x = 12 maps to sx = 5; 64 bits keep
            // extreme coordinates from overflowing.
            int64_t sx = int64_t(x) - c.x + c.sourceX, sy = int64_t(y) - c.y + c.sourceY;
            bool copied = c.width > 0 && c.height > 0 && x >= c.x && int64_t(x) < int64_t(c.x) + c.width &&
                          y >= c.y && int64_t(y) < int64_t(c.y) + c.height && sx >= 0 && sx < sourceWidth &&
                          sy >= 0 && sy < sourceHeight;
            uint32_t expected = copied ? 0x100000u + uint32_t(sy * 16 + sx) : 0x00EEEEEEu;
            EXPECT_EQ(destination.at(x, y), expected) << x << "," << y;
        }
}

void checkCopyCases(std::span<const copyCase> cases, const memorySurface& source, int destinationWidth,
                    int destinationHeight, copyCall copy)
{
    for (const copyCase& c : cases) {
        SCOPED_TRACE(c.name);
        memorySurface destination(destinationWidth, destinationHeight);
        destination.setAll(0x00EEEEEE);
        copy(destination, source, c);
        expectCopy(destination, c, source.width, source.height);
    }
}
