// The PNG file format by hand (signature, IHDR, PLTE, tRNS, IDAT, IEND),
// the row filters, and the zlib stream from libdeflate (see pngEncoder.h).
#include "tools/gifframes/pngEncoder.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// IDAT chunks are cut at this size: a chunk's length must stay below 2^31.
constexpr size_t largestChunk = size_t(1) << 30;

enum filterType : uint8_t { none = 0, sub = 1, up = 2, average = 3, paeth = 4 };

void putBigEndian(uint8_t* at, uint32_t value)
{
    at[0] = uint8_t(value >> 24);
    at[1] = uint8_t(value >> 16);
    at[2] = uint8_t(value >> 8);
    at[3] = uint8_t(value);
}

// Appends one chunk: its length, type, data and the CRC of type and data.
void appendChunk(std::vector<uint8_t>& png, const char type[4], const uint8_t* data, size_t length)
{
    const size_t start = png.size();
    png.resize(start + 12 + length);
    uint8_t* at = png.data() + start;
    putBigEndian(at, uint32_t(length));
    std::memcpy(at + 4, type, 4);
    if (length)
        std::memcpy(at + 8, data, length);
    putBigEndian(at + 8 + length, uint32_t(libdeflate_crc32(0, at + 4, 4 + length)));
}

uint8_t paethPredictor(int left, int above, int aboveLeft)
{
    const int estimate = left + above - aboveLeft;
    const int toLeft = std::abs(estimate - left), toAbove = std::abs(estimate - above),
              toAboveLeft = std::abs(estimate - aboveLeft);
    if (toLeft <= toAbove && toLeft <= toAboveLeft)
        return uint8_t(left);
    return uint8_t(toAbove <= toAboveLeft ? above : aboveLeft);
}

// Byte i of `row` under `filter`, given the row above and `pixelBytes`.
inline uint8_t filteredByte(filterType filter, const uint8_t* row, const uint8_t* above, size_t i,
                            size_t pixelBytes)
{
    const int left = i >= pixelBytes ? row[i - pixelBytes] : 0;
    const int aboveLeft = i >= pixelBytes ? above[i - pixelBytes] : 0;
    switch (filter) {
    case sub:
        return uint8_t(row[i] - left);
    case up:
        return uint8_t(row[i] - above[i]);
    case average:
        return uint8_t(row[i] - ((left + above[i]) >> 1));
    case paeth:
        return uint8_t(row[i] - paethPredictor(left, above[i], aboveLeft));
    case none:
        break;
    }
    return row[i];
}

// The filter libpng and the fast encoders pick for a truecolour row: the
// one whose bytes, read as signed, have the smallest sum of magnitudes. A
// row equal to the one above is all zeros under Up, the best there is.
filterType chooseFilter(const uint8_t* row, const uint8_t* above, size_t length, size_t pixelBytes)
{
    if (std::memcmp(row, above, length) == 0)
        return up;
    uint64_t sums[5] = {0, 0, 0, 0, 0};
    auto magnitude = [](uint8_t b) { return uint32_t(b < 128 ? b : 256 - b); };
    for (size_t i = 0; i < length; ++i) {
        const int left = i >= pixelBytes ? row[i - pixelBytes] : 0;
        const int aboveLeft = i >= pixelBytes ? above[i - pixelBytes] : 0;
        sums[none] += magnitude(row[i]);
        sums[sub] += magnitude(uint8_t(row[i] - left));
        sums[up] += magnitude(uint8_t(row[i] - above[i]));
        sums[average] += magnitude(uint8_t(row[i] - ((left + above[i]) >> 1)));
        sums[paeth] += magnitude(uint8_t(row[i] - paethPredictor(left, above[i], aboveLeft)));
    }
    filterType best = none;
    for (uint8_t f = sub; f <= paeth; ++f)
        if (sums[f] < sums[best])
            best = filterType(f);
    return best;
}

size_t bytesPerPixel(pngColourType type)
{
    switch (type) {
    case pngColourType::rgb:
        return 3;
    case pngColourType::rgba:
        return 4;
    case pngColourType::indexed:
        break;
    }
    return 1;
}

} // namespace

pngEncoder::pngEncoder(int level)
    : compressor(libdeflate_alloc_compressor(std::clamp(level, fastestPngLevel, smallestPngLevel)))
{
}

pngEncoder::~pngEncoder()
{
    if (compressor)
        libdeflate_free_compressor(compressor);
}

void pngEncoder::filterRows(const pngLayout& layout, const pngRowFiller& fill, size_t rowBytes, size_t pixelBytes)
{
    uint8_t* out = filtered.data();
    if (layout.colourType == pngColourType::indexed) {
        // Indices are not magnitudes: filtering them seldom helps, so
        // indexed rows go unfiltered, as libpng leaves them.
        for (int32_t y = 0; y < layout.height; ++y, out += 1 + rowBytes) {
            out[0] = none;
            fill(y, out + 1);
        }
        return;
    }
    above.assign(rowBytes, 0);
    row.resize(rowBytes);
    for (int32_t y = 0; y < layout.height; ++y, out += 1 + rowBytes) {
        fill(y, row.data());
        const filterType filter = chooseFilter(row.data(), above.data(), rowBytes, pixelBytes);
        out[0] = filter;
        if (filter == none)
            std::memcpy(out + 1, row.data(), rowBytes);
        else
            for (size_t i = 0; i < rowBytes; ++i)
                out[1 + i] = filteredByte(filter, row.data(), above.data(), i, pixelBytes);
        std::swap(row, above);
    }
}

bool pngEncoder::encode(const pngLayout& layout, const pngRowFiller& fill, std::vector<uint8_t>& png,
                        std::string& error)
{
    png.clear();
    const bool indexed = layout.colourType == pngColourType::indexed;
    if (layout.width <= 0 || layout.height <= 0 ||
        (indexed && (layout.palette.empty() || layout.palette.size() > 3 * 256 || layout.palette.size() % 3 ||
                     layout.alphas.size() > layout.palette.size() / 3))) {
        error = "no pixels to write";
        return false;
    }
    if (!compressor) {
        error = "out of memory";
        return false;
    }
    const size_t pixelBytes = bytesPerPixel(layout.colourType);
    const size_t rowBytes = size_t(layout.width) * pixelBytes;
    const size_t rawBytes = (1 + rowBytes) * size_t(layout.height);
    try {
        filtered.resize(rawBytes);
        filterRows(layout, fill, rowBytes, pixelBytes);
        const size_t bound = libdeflate_zlib_compress_bound(compressor, rawBytes);
        if (bound > compressedCapacity) {
            compressed.reset(new uint8_t[bound]);
            compressedCapacity = bound;
        }
        const size_t packed =
            libdeflate_zlib_compress(compressor, filtered.data(), rawBytes, compressed.get(), compressedCapacity);
        if (packed == 0) {
            error = "the compressed image does not fit its buffer";
            return false;
        }

        static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        png.reserve(8 + 25 + 12 + layout.palette.size() + 12 + layout.alphas.size() + packed +
                    12 * (packed / largestChunk + 1) + 12);
        png.assign(signature, signature + 8);
        uint8_t header[13];
        putBigEndian(header, uint32_t(layout.width));
        putBigEndian(header + 4, uint32_t(layout.height));
        header[8] = 8; // bits per sample, or per index
        header[9] = uint8_t(layout.colourType);
        header[10] = header[11] = header[12] = 0; // deflate, adaptive filters, not interlaced
        appendChunk(png, "IHDR", header, sizeof header);
        if (indexed) {
            appendChunk(png, "PLTE", layout.palette.data(), layout.palette.size());
            if (!layout.alphas.empty())
                appendChunk(png, "tRNS", layout.alphas.data(), layout.alphas.size());
        }
        for (size_t at = 0; at < packed; at += largestChunk)
            appendChunk(png, "IDAT", compressed.get() + at, std::min(largestChunk, packed - at));
        appendChunk(png, "IEND", nullptr, 0);
    } catch (const std::bad_alloc&) {
        png.clear();
        error = "out of memory";
        return false;
    }
    return true;
}
