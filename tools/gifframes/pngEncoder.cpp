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

// The magnitude of a filtered byte read as signed: its distance from 0 mod 256.
inline uint8_t magnitude(uint8_t b) { return std::min(b, uint8_t(-b)); }

// Summed 32 bits wide, which keeps the vector code narrow, in pieces of
// 2^24 bytes (each at most 128) so that no piece can overflow.
uint64_t sumOfMagnitudes(const uint8_t* bytes, size_t length)
{
    constexpr size_t piece = size_t(1) << 24;
    uint64_t total = 0;
    for (size_t start = 0; start < length; start += piece) {
        const size_t end = std::min(length, start + piece);
        uint32_t sum = 0;
        for (size_t i = start; i < end; ++i)
            sum += magnitude(bytes[i]);
        total += sum;
    }
    return total;
}

// Each filter's bytes of `row` (the row above being `above`), one simple
// loop per filter so that the compiler turns each into vector code. The
// first pixel has no left neighbour: its left and upper-left bytes are 0.
void subFilter(const uint8_t* row, size_t length, size_t pixelBytes, uint8_t* out)
{
    for (size_t i = 0; i < pixelBytes; ++i)
        out[i] = row[i];
    for (size_t i = pixelBytes; i < length; ++i)
        out[i] = uint8_t(row[i] - row[i - pixelBytes]);
}

void upFilter(const uint8_t* row, const uint8_t* above, size_t length, uint8_t* out)
{
    for (size_t i = 0; i < length; ++i)
        out[i] = uint8_t(row[i] - above[i]);
}

void averageFilter(const uint8_t* row, const uint8_t* above, size_t length, size_t pixelBytes, uint8_t* out)
{
    for (size_t i = 0; i < pixelBytes; ++i)
        out[i] = uint8_t(row[i] - (above[i] >> 1));
    for (size_t i = pixelBytes; i < length; ++i)
        out[i] = uint8_t(row[i] - ((unsigned(row[i - pixelBytes]) + above[i]) >> 1));
}

// Paeth's predictor without branches: the neighbour nearest to
// left + above - upper-left, ties going to left, then above.
void paethFilter(const uint8_t* row, const uint8_t* above, size_t length, size_t pixelBytes, uint8_t* out)
{
    for (size_t i = 0; i < pixelBytes; ++i)
        out[i] = uint8_t(row[i] - above[i]); // left and upper-left 0: above is nearest
    for (size_t i = pixelBytes; i < length; ++i) {
        const int16_t left = row[i - pixelBytes], up = above[i], upLeft = above[i - pixelBytes];
        const int16_t toLeft = int16_t(std::abs(up - upLeft)), toUp = int16_t(std::abs(left - upLeft)),
                      toUpLeft = int16_t(std::abs(left + up - 2 * upLeft));
        const int16_t nearer = toUp <= toUpLeft ? up : upLeft;
        const int16_t predicted = toLeft <= toUp && toLeft <= toUpLeft ? left : nearer;
        out[i] = uint8_t(row[i] - predicted);
    }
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
    for (size_t f = 0; f < candidates.size(); ++f)
        candidates[f].resize(rowBytes);
    for (int32_t y = 0; y < layout.height; ++y, out += 1 + rowBytes) {
        fill(y, row.data());
        // The filter libpng and the fast encoders pick for a truecolour
        // row: the one whose bytes, read as signed, have the smallest sum
        // of magnitudes. A row equal to the one above is all zeros under
        // Up, the best there is.
        uint8_t filter = up;
        if (std::memcmp(row.data(), above.data(), rowBytes) == 0) {
            std::memset(out + 1, 0, rowBytes);
        } else {
            subFilter(row.data(), rowBytes, pixelBytes, candidates[0].data());
            upFilter(row.data(), above.data(), rowBytes, candidates[1].data());
            averageFilter(row.data(), above.data(), rowBytes, pixelBytes, candidates[2].data());
            paethFilter(row.data(), above.data(), rowBytes, pixelBytes, candidates[3].data());
            const uint8_t* chosen = row.data();
            filter = none;
            uint64_t best = sumOfMagnitudes(row.data(), rowBytes);
            for (uint8_t f = sub; f <= paeth; ++f) {
                const uint64_t sum = sumOfMagnitudes(candidates[f - 1].data(), rowBytes);
                if (sum < best) {
                    best = sum;
                    filter = f;
                    chosen = candidates[f - 1].data();
                }
            }
            std::memcpy(out + 1, chosen, rowBytes);
        }
        out[0] = filter;
        std::swap(row, above);
    }
}

bool pngEncoder::encode(const pngLayout& layout, const pngRowFiller& fill, std::vector<uint8_t>& png,
                        std::string& error)
{
    png.clear();
    const bool indexed = layout.colourType == pngColourType::indexed;
    const uint8_t depth = layout.bitDepth;
    const bool depthFits = indexed ? (depth == 1 || depth == 2 || depth == 4 || depth == 8) &&
                                         layout.palette.size() / 3 <= (size_t(1) << depth)
                                   : depth == 8;
    if (layout.width <= 0 || layout.height <= 0 || !depthFits ||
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
    const size_t rowBytes = indexed ? (size_t(layout.width) * depth + 7) / 8 : size_t(layout.width) * pixelBytes;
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
        header[8] = depth; // bits per sample, or per index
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
