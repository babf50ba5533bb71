// The frame compositor's pixel work: overflow-free extents, delays, interlace
// row placement and the painting of one image into a frame, drawn as an
// 8-bit device-independent image with the image's colours (run lengths
// where it has transparent pixels), or painted straight into a frame's
// pixels through the colour-row kernel.
#include "display/framePainter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/colourRows.h"

int32_t deviceExtent(int64_t value)
{
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
        return 0;
    return int32_t(value);
}

uint32_t frameDelayMilliseconds(uint32_t delayTime, uint8_t tickPeriod)
{
    if (delayTime == 0)
        return 100;
    if (tickPeriod <= 10)
        return delayTime;
    if (tickPeriod <= 100)
        return delayTime * 10;
    return delayTime * 100;
}

uint32_t interlacedImageRow(uint32_t storedRow, uint32_t height)
{
    uint32_t firstPass = (height + 7) / 8;  // rows 0, 8, 16, ...
    uint32_t secondPass = (height + 3) / 8; // rows 4, 12, 20, ...
    uint32_t thirdPass = (height + 1) / 4;  // rows 2, 6, 10, ...
    if (storedRow < firstPass)
        return storedRow * 8;
    storedRow -= firstPass;
    if (storedRow < secondPass)
        return 4 + storedRow * 8;
    storedRow -= secondPass;
    if (storedRow < thirdPass)
        return 2 + storedRow * 4;
    storedRow -= thirdPass;
    return 1 + storedRow * 2; // rows 1, 3, 5, ...
}

uint32_t interlacedStoredRow(uint32_t imageRow, uint32_t height)
{
    uint32_t firstPass = (height + 7) / 8;
    uint32_t secondPass = (height + 3) / 8;
    uint32_t thirdPass = (height + 1) / 4;
    if (imageRow % 8 == 0)
        return imageRow / 8;
    if (imageRow % 8 == 4)
        return firstPass + imageRow / 8;
    if (imageRow % 4 == 2)
        return firstPass + secondPass + imageRow / 4;
    return firstPass + secondPass + thirdPass + imageRow / 2;
}

namespace {

// An 8-bit image of the rows being drawn, with the palette's colours.
struct indexedImage {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];

    indexedImage(const gifImagePaint& image, LONG width, LONG height, DWORD compression, DWORD bytes)
        : header{sizeof(BITMAPINFOHEADER), width, height, 1, 8, compression, bytes, 0, 0, 0, 0}
    {
        for (int i = 0; i < 256; ++i) {
            COLORREF c = image.palette[i];
            colours[i] = RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0};
        }
    }
    const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(this); }
};

// Draws image rows [firstRow, firstRow + rowCount), `columns` wide, from
// `image` at their place in the frame.
void drawImageRows(HDC frameDc, const gifImagePaint& image, const indexedImage& dib, const void* bits,
                   int64_t firstRow, int64_t rowCount, int64_t columns)
{
    const int64_t zoom = image.zoom;
    StretchDIBits(frameDc, int(int64_t(image.left) * zoom), int((image.top + firstRow) * zoom),
                  int(columns * zoom), int(rowCount * zoom), 0, 0, int(columns), int(rowCount), bits, dib.info(),
                  DIB_RGB_COLORS, SRCCOPY);
}

// The stored row that image row `row` is drawn from.
const uint8_t* storedRow(const gifImagePaint& image, int64_t row)
{
    uint32_t stored = image.interlaced ? interlacedStoredRow(uint32_t(row), image.height) : uint32_t(row);
    return image.indices + size_t(stored) * image.width;
}

// Whether the transparent index occurs in the rows drawn: an image that marks
// none of its pixels is drawn as an opaque one.
bool keepsAnyPixel(const gifImagePaint& image, int64_t rows)
{
    const size_t bytes = size_t(rows) * image.width; // all rows when interlaced: any of them may be drawn
    const size_t stored = size_t(image.height) * image.width;
    return std::memchr(image.indices, image.transparentIndex, image.interlaced ? stored : bytes) != nullptr;
}

// One row's transparent pixels as bits: bit c % 64 of marks[c / 64] is set
// where in[c] is the transparent index; bits past the row are clear.
void markTransparent(const uint8_t* in, int64_t columns, uint8_t transparentIndex, uint64_t* marks)
{
    int64_t c = 0;
#ifdef __SSE2__
    const __m128i key = _mm_set1_epi8(char(transparentIndex));
    auto equalBits = [&](const uint8_t* at) {
        return uint64_t(uint32_t(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), key))));
    };
    for (; c + 64 <= columns; c += 64)
        marks[c / 64] = equalBits(in + c) | equalBits(in + c + 16) << 16 | equalBits(in + c + 32) << 32 |
                        equalBits(in + c + 48) << 48;
    if (c < columns) {
        // The last word, 16 at a time; a last piece of fewer than 16 is read
        // as the row's last 16 bytes when it has that many, so nothing past
        // the row is read.
        uint64_t bits = 0;
        int64_t k = c;
        for (; k + 16 <= columns; k += 16)
            bits |= equalBits(in + k) << (k - c);
        if (const int64_t rest = columns - k; rest > 0) {
            uint64_t last;
            if (columns >= 16) {
                last = equalBits(in + columns - 16) >> (16 - rest);
            } else {
                uint8_t piece[16] = {};
                std::memcpy(piece, in + k, size_t(rest));
                last = equalBits(piece) & ((1u << rest) - 1);
            }
            bits |= last << (k - c);
        }
        marks[c / 64] = bits;
        return;
    }
#endif
    for (; c < columns; c += 64) {
        uint64_t bits = 0;
        for (int64_t i = 0; i < 64 && c + i < columns; ++i)
            bits |= uint64_t(in[c + i] == transparentIndex) << i;
        marks[c / 64] = bits;
    }
}

// Where the run of pixels that are (`kept`) or are not transparent that ends
// just before column x (x > 0) starts: one past the last column before x
// whose mark differs, or 0.
inline int64_t runStart(const uint64_t* marks, int64_t x, bool kept)
{
    int64_t word = (x - 1) / 64;
    uint64_t starts = (kept ? ~marks[word] : marks[word]) & (~0ull >> (63 - (x - 1) % 64));
    while (starts == 0) {
        if (--word < 0)
            return 0;
        starts = kept ? ~marks[word] : marks[word];
    }
    return word * 64 + 64 - std::countl_zero(starts);
}

// Copies n bytes, 3 to 255 of them: in overlapping pieces of 16, 8 or 4
// bytes, which cost less than a general copy for stretches this short and
// read and write nothing past the n bytes.
void copyShort(uint8_t* out, const uint8_t* in, int64_t n)
{
    auto piece = [&](int64_t at, auto size) {
        char bytes[decltype(size)::value];
        std::memcpy(bytes, in + at, sizeof bytes);
        std::memcpy(out + at, bytes, sizeof bytes);
    };
    using sixteen = std::integral_constant<int, 16>;
    using eight = std::integral_constant<int, 8>;
    using four = std::integral_constant<int, 4>;
    if (n >= 16) {
        for (int64_t i = 0; i + 16 <= n; i += 16)
            piece(i, sixteen{});
        piece(n - 16, sixteen{});
    } else if (n >= 8) {
        piece(0, eight{}), piece(n - 8, eight{});
    } else if (n >= 4) {
        piece(0, four{}), piece(n - 4, four{});
    } else {
        out[0] = in[0], out[1] = in[1], out[2] = in[2];
    }
}

// The stream is written from its end towards its start, and a stretch of
// drawn pixels is copied as one block of this many bytes that ends where
// the stretch ends: the bytes before it are not yet written, so the stream
// keeps this many bytes of room before its start.
constexpr int64_t copyBlock = 64;

// Copies the n indices of a drawn stretch, 3 to 255 of them. Most
// stretches are short: they are copied as one block of fixed size, which
// needs no loop whose end a branch must foresee, when that reads nothing
// before the image's indices (`inBegin`).
inline void copyDrawn(uint8_t* out, const uint8_t* in, int64_t n, const uint8_t* inBegin)
{
    if (n <= copyBlock && in + n - inBegin >= copyBlock)
        std::memcpy(out + n - copyBlock, in + n - copyBlock, copyBlock);
    else
        copyShort(out, in, n);
}

// Puts one row as run lengths in front of `at` and returns where it starts:
// its drawn pixels, the transparent ones between them moved past, the line
// ended after its last drawn pixel. The row is encoded from its end, so it
// lands before the rows below it, which run lengths store first. At most 3
// bytes a pixel plus 2, and copyBlock bytes before those may be written
// over. `marks`: the row's from markTransparent; `inBegin`: the start of
// the image's indices.
uint8_t* encodeRowBefore(uint8_t* at, const uint8_t* in, int64_t columns, const uint64_t* marks,
                         const uint8_t* inBegin)
{
    at -= 2;
    at[0] = 0, at[1] = 0;
    int64_t x = runStart(marks, columns, true); // the kept pixels at the row's end need no move
    while (x > 0) {
        for (int64_t drawn = x - runStart(marks, x, false); drawn > 0;) {
            const int64_t n = std::min<int64_t>(drawn, 255);
            const uint8_t* from = in + x - n;
            if (n >= 3) {
                if (n & 1)
                    *--at = 0;
                at -= n;
                copyDrawn(at, from, n, inBegin);
                at -= 2;
                at[0] = 0, at[1] = uint8_t(n);
            } else {
                for (int64_t i = n - 1; i >= 0; --i) {
                    at -= 2;
                    at[0] = 1, at[1] = from[i];
                }
            }
            x -= n;
            drawn -= n;
        }
        if (x == 0)
            break;
        const int64_t keptStart = runStart(marks, x, true);
        for (int64_t kept = x - keptStart; kept > 0; kept -= 255) {
            at -= 4;
            at[0] = 0, at[1] = 2, at[2] = uint8_t(std::min<int64_t>(kept, 255)), at[3] = 0;
        }
        x = keptStart;
    }
    return at;
}

// The run-length stream of drawWithHoles is drawn once it holds this many
// bytes or the image is done: most images with holes in them (mostly
// transparent) fit whole, and take one call.
constexpr int64_t streamBytes = 64 * 1024;

// Rows are drawn in bands whose buffer of copied rows stays near this many
// bytes.
constexpr int64_t bandBytes = 64 * 1024;

// Opaque images: 8-bit rows, which are a multiple of 4 bytes long. Stored
// rows of such a width in display order are drawn where they are; others
// are copied, in display order, into a band of padded rows.
void drawOpaque(HDC frameDc, const gifImagePaint& image, int64_t rows, int64_t columns)
{
    if (!image.interlaced && image.width % 4 == 0) {
        indexedImage dib(image, LONG(image.width), -LONG(rows), BI_RGB, 0);
        drawImageRows(frameDc, image, dib, image.indices, 0, rows, columns);
        return;
    }
    const uint32_t stride = (image.width + 3) / 4 * 4;
    const int64_t bandRows = std::max<int64_t>(1, bandBytes / stride);
    // Not cleared: every byte drawn is copied in first (padding is never read).
    auto band = std::make_unique_for_overwrite<uint8_t[]>(size_t(std::min(bandRows, rows)) * stride);
    for (int64_t first = 0; first < rows; first += bandRows) {
        int64_t count = std::min(bandRows, rows - first);
        for (int64_t r = 0; r < count; ++r)
            std::memcpy(band.get() + size_t(r) * stride, storedRow(image, first + r), image.width);
        indexedImage dib(image, LONG(stride), -LONG(count), BI_RGB, 0);
        drawImageRows(frameDc, image, dib, band.get(), first, count, columns);
    }
}

// Images with transparent pixels: run lengths that move past them, so what
// the frame holds there stays, in one pass. The rows are read top row first,
// in the order they lie in memory (the cache reads ahead), each marked and
// encoded at once while it is in cache, and laid into the stream from its
// end towards its start, so that the stream holds them bottom row first as
// run-length images store them. When the next row might not fit, the rows
// so far are drawn as one band.
void drawWithHoles(HDC frameDc, const gifImagePaint& image, int64_t rows, int64_t columns)
{
    const int64_t rowBytes = 3 * columns + 2;
    // No more than the whole image can take: a small image asks for little.
    const int64_t capacity = copyBlock + std::min(std::max(streamBytes, rowBytes), rows * rowBytes) + 2;
    // Not cleared: the stream is read only as far as it was written.
    auto stream = std::make_unique_for_overwrite<uint8_t[]>(size_t(capacity));
    std::vector<uint64_t> marks(size_t((columns + 63) / 64));
    const indexedImage colours(image, LONG(columns), 0, BI_RLE8, 0);
    uint8_t* const end = stream.get() + capacity;
    end[-2] = 0, end[-1] = 1; // the end of the image, after the band's top row
    auto drawBand = [&](int64_t first, int64_t count, const uint8_t* from) {
        indexedImage dib = colours;
        dib.header.biHeight = LONG(count);
        dib.header.biSizeImage = DWORD(end - from);
        drawImageRows(frameDc, image, dib, from, first, count, columns);
    };
    uint8_t* at = end - 2;
    int64_t first = 0;
    for (int64_t r = 0; r < rows; ++r) {
        if (at - stream.get() < copyBlock + rowBytes) {
            drawBand(first, r - first, at);
            at = end - 2;
            first = r;
        }
        const uint8_t* in = storedRow(image, r);
        markTransparent(in, columns, image.transparentIndex, marks.data());
        at = encodeRowBefore(at, in, columns, marks.data(), image.indices);
    }
    drawBand(first, rows - first, at);
}

} // namespace

namespace {

// The part of an image that is painted, in GIF pixels from its corner: cut
// by the logical screen, where nothing can overflow, and by what device
// coordinates can reach (pixels past the logical screen are past the frame
// surface too). Empty (0 rows) when nothing is painted.
struct paintedPart {
    int64_t rows = 0;
    int64_t columns = 0;
};

paintedPart paintedPartOf(const gifImagePaint& image)
{
    if (image.left >= image.screenWidth || image.top >= image.screenHeight || image.zoom < 1)
        return {};
    const int64_t reach = std::numeric_limits<int32_t>::max() / image.zoom;
    if (image.left >= reach || image.top >= reach)
        return {};
    const int64_t columns = std::min<int64_t>({image.width, image.screenWidth - image.left, reach - image.left});
    const int64_t rows = std::min<int64_t>({image.height, image.screenHeight - image.top, reach - image.top});
    if (columns <= 0 || rows <= 0)
        return {};
    return {rows, columns};
}

} // namespace

void paintImage(HDC frameDc, const gifImagePaint& image)
{
    const paintedPart part = paintedPartOf(image);
    if (part.rows == 0)
        return;
    if (image.transparent && keepsAnyPixel(image, part.rows))
        drawWithHoles(frameDc, image, part.rows, part.columns);
    else
        drawOpaque(frameDc, image, part.rows, part.columns);
}

RECT paintImagePixels(const pixelRows& frame, const gifImagePaint& image)
{
    paintedPart part = paintedPartOf(image);
    if (image.zoom != 1 || part.rows == 0 || image.left >= uint32_t(std::max(frame.width, 0)) ||
        image.top >= uint32_t(std::max(frame.height, 0)))
        return RECT{0, 0, 0, 0};
    part.rows = std::min<int64_t>(part.rows, frame.height - int64_t(image.top));
    part.columns = std::min<int64_t>(part.columns, frame.width - int64_t(image.left));
    paletteRows made;
    if (!image.surfaceColours)
        surfaceColours(image.palette, made);
    const paletteRows& colours = image.surfaceColours ? *image.surfaceColours : made;
    for (int64_t r = 0; r < part.rows; ++r) {
        uint32_t* out = frame.pixels + (image.top + r) * int64_t(frame.pitch) + image.left;
        if (image.transparent)
            colours.convertOver(out, storedRow(image, r), part.columns, image.transparentIndex);
        else
            colours.convert(out, storedRow(image, r), part.columns);
    }
    return RECT{LONG(image.left), LONG(image.top), LONG(image.left + part.columns), LONG(image.top + part.rows)};
}

void surfaceColours(const COLORREF* palette, paletteRows& colours)
{
    uint32_t surfacePixels[256];
    for (int i = 0; i < 256; ++i) {
        const COLORREF c = palette[i];
        surfacePixels[i] = uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
    }
    colours.setColours(surfacePixels);
}
