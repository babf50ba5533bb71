// The DIB decoder shared by the icon and bitmap loaders. Every size is
// checked against the resource's length before any row is read, and the
// image size is bounded before anything is allocated.
#include "platform/resources/dibDecoder.h"

namespace {

// Turns an uncompressed DIB into 32-bit pixels, top row first. decodeDib takes the fields from
// readHeader, settles size and row order, then places palette, colour rows and mask one after
// another, checking each against the resource's length before raw pointers read them. One pass
// over the rows fills in colours and a second sets alpha, unless a 32-bit icon brought its own.
// *image is written only after the last check, so a refusal leaves it untouched.
constexpr int32_t largestSide = 16384;
constexpr uint32_t compressionNone = 0; // BI_RGB

struct dibHeader {
    uint32_t headerSize = 0;
    int32_t width = 0;
    int32_t storedHeight = 0;
    uint16_t planes = 0;
    uint16_t bits = 0;
    uint32_t compression = 0;
    uint32_t coloursUsed = 0;
};

bool readHeader(const resourceBytes& bytes, dibHeader* header)
{
    uint32_t width = 0, height = 0;
    // With at least 40 bytes present, the reads below, which end at byte 36, stay in range, so
    // their results are not tested.
    if (!bytes.read32(0, &header->headerSize) || header->headerSize < 40 || !bytes.has(0, header->headerSize))
        return false;
    bytes.read32(4, &width);
    bytes.read32(8, &height);
    bytes.read16(12, &header->planes);
    bytes.read16(14, &header->bits);
    bytes.read32(16, &header->compression);
    bytes.read32(32, &header->coloursUsed);
    header->width = int32_t(width);
    header->storedHeight = int32_t(height);
    return true;
}

// Blue, green and red bytes as 0x00RRGGBB.
uint32_t rgbOf(const uint8_t* bgr) { return (uint32_t(bgr[2]) << 16) | (uint32_t(bgr[1]) << 8) | bgr[0]; }

// Bit x of a row of 1-bit pixels, the leftmost pixel in the high bit.
uint32_t bitAt(const uint8_t* row, int32_t x) { return (row[x / 8] >> (7 - x % 8)) & 1; }

uint32_t paletteColour(const resourceBytes& bytes, size_t paletteOffset, uint32_t entries, uint32_t index)
{
    // A palette may be shorter than the pixel format allows: with 16 entries at 8 bits, pixel
    // value 200 gives black instead of reading past the palette.
    if (index >= entries)
        return 0;
    return rgbOf(bytes.data + paletteOffset + size_t(index) * 4); // blue, green, red, unused
}

} // namespace

bool decodeDib(const resourceBytes& bytes, dibKind kind, decodedDib* image)
{
    dibHeader header;
    if (!readHeader(bytes, &header))
        return false;
    if (header.planes != 1 || header.compression != compressionNone)
        return false;
    const uint16_t bits = header.bits;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return false;

    int32_t width = header.width;
    int32_t height = header.storedHeight;
    bool topRowFirst = false;
    if (kind == dibKind::icon) {
        // A stored height of 64 means 32 image rows. Negative heights are refused, so icon rows
        // are always bottom row first.
        if (height <= 0 || height % 2 != 0)
            return false;
        height /= 2;
    } else if (height < 0) {
        // INT32_MIN has no positive counterpart, so negating it would overflow.
        if (height == INT32_MIN)
            return false;
        height = -height;
        topRowFirst = true;
    }
    // Bounds the output at 16384 x 16384 pixels, 1 GiB at four bytes each.
    if (width <= 0 || height <= 0 || width > largestSide || height > largestSide)
        return false;

    // Palette: biClrUsed entries, or all 2^bits when it is 0 (up to 8 bits).
    uint32_t paletteEntries = header.coloursUsed;
    if (bits <= 8) {
        uint32_t full = 1u << bits;
        if (paletteEntries == 0)
            paletteEntries = full;
        if (paletteEntries > full)
            return false;
    } else if (paletteEntries > 256) {
        // Pixels of 24 or 32 bits never look a palette up, but its entries still lie before the
        // colour rows and must be skipped.
        return false;
    }
    size_t paletteOffset = header.headerSize;
    if (!bytes.has(paletteOffset, size_t(paletteEntries) * 4))
        return false;

    size_t colourOffset = paletteOffset + size_t(paletteEntries) * 4;
    // Rows are padded to whole 32-bit words: 10 pixels at 24 bits are 240 bits, so 8 words or 32
    // bytes.
    size_t colourStride = (size_t(width) * bits + 31) / 32 * 4;
    if (!bytes.has(colourOffset, colourStride * size_t(height)))
        return false;
    size_t maskOffset = colourOffset + colourStride * size_t(height);
    // One bit per pixel with the same padding, whatever the colour depth: width 48 takes 8 bytes.
    size_t maskStride = (size_t(width) + 31) / 32 * 4;
    if (kind == dibKind::icon && !bytes.has(maskOffset, maskStride * size_t(height)))
        return false;

    image->width = width;
    image->height = height;
    image->pixels.assign(size_t(width) * size_t(height), 0);
    bool anyAlpha = false;
    for (int32_t row = 0; row < height; ++row) {
        // For a bottom-up image 32 rows high, output row 0 comes from stored row 31.
        size_t storedRow = topRowFirst ? size_t(row) : size_t(height - 1 - row);
        const uint8_t* colours = bytes.data + colourOffset + storedRow * colourStride;
        uint32_t* out = image->pixels.data() + size_t(row) * size_t(width);
        for (int32_t x = 0; x < width; ++x) {
            uint32_t pixel = 0;
            switch (bits) {
            case 1:
                pixel = paletteColour(bytes, paletteOffset, paletteEntries, bitAt(colours, x));
                break;
            case 4:
                // The left pixel of each pair is in the high four bits: 0x5A gives 5, then 10.
                pixel =
                    paletteColour(bytes, paletteOffset, paletteEntries, (colours[x / 2] >> (x % 2 ? 0 : 4)) & 15);
                break;
            case 8:
                pixel = paletteColour(bytes, paletteOffset, paletteEntries, colours[x]);
                break;
            case 24:
                pixel = rgbOf(colours + size_t(x) * 3);
                break;
            case 32: {
                const uint8_t* p = colours + size_t(x) * 4;
                pixel = (uint32_t(p[3]) << 24) | rgbOf(p);
                // When every alpha byte is zero the icon would be wholly invisible, so the mask
                // decides instead.
                anyAlpha = anyAlpha || p[3] != 0;
                break;
            }
            }
            out[x] = pixel;
        }
    }

    // Transparency: a 32-bit icon with any alpha keeps its own; every other
    // icon takes it from the AND mask (1: transparent); a bitmap is opaque.
    if (kind == dibKind::icon && bits == 32 && anyAlpha)
        return true;
    for (int32_t row = 0; row < height; ++row) {
        uint32_t* out = image->pixels.data() + size_t(row) * size_t(width);
        // Mask rows need no topRowFirst case, since only bitmaps set it.
        const uint8_t* mask =
            kind == dibKind::icon ? bytes.data + maskOffset + size_t(height - 1 - row) * maskStride : nullptr;
        for (int32_t x = 0; x < width; ++x) {
            bool transparent = mask && bitAt(mask, x);
            // Replaces the top byte, so a 32-bit bitmap's fourth byte is dropped; a transparent
            // pixel keeps its colour under alpha 0.
            out[x] = (out[x] & 0x00FFFFFFu) | (transparent ? 0u : 0xFF000000u);
        }
    }
    return true;
}
