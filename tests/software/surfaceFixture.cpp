// The memorySurface test fixture.
#include "surfaceFixture.h"

// `saved` keeps the context's own bitmap for the destructor to put back.
memorySurface::memorySurface(int w, int h) : width(w), height(h)
{
    bitmap = CreateCompatibleBitmap(nullptr, w, h);
    dc = CreateCompatibleDC(nullptr);
    saved = SelectObject(dc, bitmap);
}

memorySurface::~memorySurface()
{
    // Order matters: a bitmap still selected in a context is not deleted.
    SelectObject(dc, saved);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

std::vector<uint32_t> memorySurface::pixels() const
{
    // Pixels that GetBitmapBits fails to fill keep this marker and so fail a comparison.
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
    // With base 0, pixel (2, 1) becomes 18; past width 16 values repeat, (16, 0) equalling (0, 1).
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            values[size_t(y * width + x)] = base + uint32_t(y * 16 + x);
    SetBitmapBits(bitmap, DWORD(values.size() * 4), values.data());
}
