// The X Window Dump layout: a header of big-endian 32-bit fields (its own
// size first, then version 7, format, depth, size, byte order, masks ...),
// the window name, the colour map entries (12 bytes each), then the image
// rows, each bytes_per_line long.
#include "tests/sdl/xwdImage.h"

#include <bit>

namespace {

// The values are word positions in the header, so their order must match the file: bitsPerPixel is
// 11, which readXwd fetches from byte 44.
enum headerField {
    headerSize,
    fileVersion,
    pixmapFormat,
    pixmapDepth,
    pixmapWidth,
    pixmapHeight,
    xOffset,
    byteOrder,
    bitmapUnit,
    bitmapBitOrder,
    bitmapPad,
    bitsPerPixel,
    bytesPerLine,
    visualClass,
    redMask,
    greenMask,
    blueMask,
    bitsPerRgb,
    colormapEntries,
    colorCount,
    // Set by hand because words 20 to 24 have no name here; 25 words make 100 bytes, the least a
    // header may take.
    fieldCount = 25,
};

constexpr uint32_t zPixmap = 2, trueColor = 4, directColor = 5, colourEntrySize = 12;

uint32_t bigEndian32(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// One channel scaled to 8 bits from wherever its mask puts it.
uint32_t channel(uint32_t pixel, uint32_t mask)
{
    // An empty mask has 32 trailing zeros, and shifting a 32-bit value by 32 is undefined.
    if (!mask)
        return 0;
    uint32_t value = (pixel & mask) >> std::countr_zero(mask);
    uint32_t bits = uint32_t(std::popcount(mask));
    // Wider channels drop their low bits; narrower ones are stretched so that full stays full:
    // with 5 bits, 31 gives 255 and 16 gives 131.
    return bits >= 8 ? value >> (bits - 8) : value * 255 / ((1u << bits) - 1);
}

} // namespace

bool readXwd(std::string_view file, xwdImage* image)
{
    *image = xwdImage{};
    auto bytes = reinterpret_cast<const unsigned char*>(file.data());
    if (file.size() < fieldCount * 4)
        return false;
    uint32_t h[fieldCount];
    for (int i = 0; i < fieldCount; ++i)
        h[i] = bigEndian32(bytes + 4 * i);
    if (h[fileVersion] != 7 || h[pixmapFormat] != zPixmap || h[headerSize] < fieldCount * 4)
        return false;
    if (h[visualClass] != trueColor && h[visualClass] != directColor)
        return false;
    uint32_t bpp = h[bitsPerPixel];
    if (bpp != 24 && bpp != 32)
        return false;
    uint64_t width = h[pixmapWidth], height = h[pixmapHeight], stride = h[bytesPerLine];
    if (width == 0 || height == 0 || width > 65535 || height > 65535 || stride < width * (bpp / 8))
        return false;
    // The header size also covers the window name, so only the colour entries remain to be
    // skipped.
    uint64_t start = uint64_t(h[headerSize]) + uint64_t(h[colorCount]) * colourEntrySize;
    // In 64 bits neither side can wrap: stride is below 2^32 and height below 2^16. The loops
    // below rely on this check and do none of their own.
    if (start + stride * height > file.size())
        return false;
    const bool lsbFirst = h[byteOrder] == 0;
    image->width = int32_t(width);
    image->height = int32_t(height);
    image->pixels.resize(width * height);
    for (uint64_t y = 0; y < height; ++y) {
        const unsigned char* row = bytes + start + y * stride;
        for (uint64_t x = 0; x < width; ++x) {
            const unsigned char* p = row + x * (bpp / 8);
            uint32_t pixel = 0;
            // The bytes 33 22 11 00 (hex) give 0x00112233 when the least significant comes first,
            // 0x33221100 otherwise.
            for (uint32_t b = 0; b < bpp / 8; ++b)
                pixel |= uint32_t(p[b]) << (8 * (lsbFirst ? b : bpp / 8 - 1 - b));
            image->pixels[y * width + x] =
                channel(pixel, h[redMask]) << 16 | channel(pixel, h[greenMask]) << 8 | channel(pixel, h[blueMask]);
        }
    }
    return true;
}
