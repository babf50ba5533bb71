// SetDIBitsToDevice and StretchDIBits: an image in the caller's memory, 8-bit
// indices with a colour table or 32-bit pixels, drawn into a device context
// row by row, straight into the surface under the context's locks.
#include <algorithm>
#include <cstring>
#include <optional>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/pixels/paletteRows.h"
#include "platform/software/dcAccess.h"

namespace {

// The image as the drawing loops read it: which scan lines `bits` holds and
// where each one starts.
struct dibImage {
    int64_t width = 0;
    int64_t height = 0;
    bool topDown = false;
    int32_t bitCount = 0;
    int64_t stride = 0; // bytes per row
    const uint8_t* bits = nullptr;
    int64_t firstScan = 0; // scan lines firstScan .. firstScan + scanCount - 1 are in bits
    int64_t scanCount = 0;
    uint32_t colours[256] = {};  // 8-bit images: the colour table as pixels, black past its end
    uint64_t runLengthBytes = 0; // BI_RLE8: the length of the stream in bits; 0 for rows

    bool holds(int64_t scan) const { return scan >= firstScan && scan < firstScan + scanCount; }
    // Scan line `scan` (counted from the bottom row), which must be held.
    const uint8_t* scanLine(int64_t scan) const
    {
        int64_t row = topDown ? firstScan + scanCount - 1 - scan : scan - firstScan;
        return bits + row * stride;
    }
    uint32_t pixel(const uint8_t* line, int64_t column) const
    {
        if (bitCount == 8)
            return colours[line[column]];
        uint32_t value;
        std::memcpy(&value, line + column * 4, 4);
        return value & 0x00FFFFFFu;
    }
};

bool readImage(const BITMAPINFO* info, UINT colorUse, const void* bits, bool runLengthsAllowed, dibImage* image)
{
    if (!info || !bits || colorUse != DIB_RGB_COLORS)
        return false;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biWidth <= 0 || header.biHeight == 0 ||
        header.biPlanes != 1 || (header.biBitCount != 8 && header.biBitCount != 32))
        return false;
    if (header.biCompression == BI_RLE8) {
        if (!runLengthsAllowed || header.biBitCount != 8 || header.biHeight < 0 || header.biSizeImage == 0)
            return false;
        image->runLengthBytes = header.biSizeImage;
    } else if (header.biCompression != BI_RGB) {
        return false;
    }
    image->width = header.biWidth;
    image->height = header.biHeight < 0 ? -int64_t(header.biHeight) : int64_t(header.biHeight);
    image->topDown = header.biHeight < 0;
    image->bitCount = header.biBitCount;
    image->stride = (image->width * image->bitCount + 31) / 32 * 4;
    image->bits = static_cast<const uint8_t*>(bits);
    if (image->bitCount == 8) {
        uint32_t entries = header.biClrUsed == 0 ? 256 : header.biClrUsed;
        if (entries > 256)
            return false;
        const uint8_t* table = reinterpret_cast<const uint8_t*>(info) + header.biSize;
        for (uint32_t i = 0; i < entries; ++i) {
            RGBQUAD entry;
            std::memcpy(&entry, table + i * sizeof(RGBQUAD), sizeof entry);
            image->colours[i] = pixelFromRgb(entry.rgbRed, entry.rgbGreen, entry.rgbBlue);
        }
    }
    return true;
}

// The raster operations. `keeps`: a source pixel that leaves what is there
// as it is, so stretches of it are passed over (pixels hold 0x00RRGGBB).
struct copyPixel {
    static uint32_t apply(uint32_t, uint32_t source) { return source; }
    static bool keeps(uint32_t) { return false; }
};
struct andPixel {
    static uint32_t apply(uint32_t there, uint32_t source) { return there & source; }
    static bool keeps(uint32_t source) { return source == 0x00FFFFFFu; }
};
struct orPixel {
    static uint32_t apply(uint32_t there, uint32_t source) { return there | source; }
    static bool keeps(uint32_t source) { return source == 0; }
};

// Eight indices from `in` that are all one value whose colour keeps what is
// there: a stretch the combining operations pass over at once.
template <typename Op>
bool keepsEight(const uint8_t* in, const uint32_t* colours)
{
    if (std::is_same_v<Op, copyPixel>)
        return false;
    uint64_t eight;
    std::memcpy(&eight, in, 8);
    return eight == 0x0101010101010101ull * in[0] && Op::keeps(colours[in[0]]);
}

// Where a drawing lands and what it reads, in surface coordinates for the
// destination and image coordinates for the source.
struct dibDrawing {
    int64_t x, y, width, height;                         // destination, surface coordinates
    int64_t sourceX, sourceY, sourceWidth, sourceHeight; // lower-left corner and size in the image
};

// One destination row drawn from `count` image columns in order, from
// `firstColumn` on.
template <typename Op>
void drawRowSameWidth(uint32_t* __restrict out, const uint8_t* line, const dibImage& image, int64_t firstColumn,
                      int64_t count, const paletteRows* palette)
{
    if (image.bitCount == 8 && std::is_same_v<Op, copyPixel>) {
        palette->convert(out, line + firstColumn, count);
        return;
    }
    if (image.bitCount == 8) {
        // Read where it is: out is __restrict, and a copy per row costs as
        // much as a short row.
        const uint32_t* colours = image.colours;
        const uint8_t* in = line + firstColumn;
        int64_t i = 0;
        for (; i + 8 <= count; i += 8) {
            if (keepsEight<Op>(in + i, colours))
                continue;
            for (int64_t j = i; j < i + 8; ++j)
                out[j] = Op::apply(out[j], colours[in[j]]);
        }
        for (; i < count; ++i)
            out[i] = Op::apply(out[i], colours[in[i]]);
        return;
    }
    const uint8_t* in = line + firstColumn * 4;
    int64_t i = 0;
#if defined(__SSE2__)
    if (std::is_same_v<Op, copyPixel>) {
        // Copies at memory speed, four pixels at a time, their top bytes cleared.
        const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
        for (; i + 4 <= count; i += 4) {
            __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i * 4));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_and_si128(four, colour));
        }
    }
#endif
    for (; i < count; ++i) {
        uint32_t value;
        std::memcpy(&value, in + i * 4, 4);
        out[i] = Op::apply(out[i], value & 0x00FFFFFFu);
    }
}

// One destination row widened by a whole factor: destination column
// `offset` + i (counted from the drawing's left edge) from image column
// sourceX + (offset + i) / factor.
template <typename Op>
void drawRowWidened(uint32_t* __restrict out, const uint8_t* line, const dibImage& image, int64_t sourceX,
                    int64_t offset, int64_t count, int64_t factor)
{
    const uint32_t* colours = image.colours;
    auto colourOf = [&](int64_t column) {
        return image.bitCount == 8 ? colours[line[column]] : image.pixel(line, column);
    };
    int64_t i = 0;
    // A first image pixel cut by the left edge.
    for (; i < count && (offset + i) % factor != 0; ++i)
        out[i] = Op::apply(out[i], colourOf(sourceX + (offset + i) / factor));
    int64_t column = sourceX + (offset + i) / factor;
    for (int64_t k = 0; i + factor <= count; i += factor, ++column, ++k) {
        if (image.bitCount == 8 && k % 8 == 0 && i + 8 * factor <= count &&
            keepsEight<Op>(line + column, colours)) {
            i += 7 * factor;
            column += 7;
            k += 7;
            continue;
        }
        uint32_t colour = colourOf(column);
        if (std::is_same_v<Op, copyPixel>) {
            std::fill_n(out + i, factor, colour);
            continue;
        }
        if (Op::keeps(colour))
            continue;
        for (int64_t j = i; j < i + factor; ++j)
            out[j] = Op::apply(out[j], colour);
    }
    for (; i < count; ++i)
        out[i] = Op::apply(out[i], colourOf(column));
}

// One destination row of a scaled drawing: out[i] from image column
// columnOf[i], left as it is where that column is outside the image.
template <typename Op>
void drawRowScaled(uint32_t* out, const uint8_t* line, const dibImage& image, const int64_t* columnOf,
                   int64_t count)
{
    if (image.bitCount == 8) {
        for (int64_t i = 0; i < count; ++i) {
            int64_t column = columnOf[i];
            if (column >= 0 && column < image.width)
                out[i] = Op::apply(out[i], image.colours[line[column]]);
        }
        return;
    }
    for (int64_t i = 0; i < count; ++i) {
        int64_t column = columnOf[i];
        if (column >= 0 && column < image.width)
            out[i] = Op::apply(out[i], image.pixel(line, column));
    }
}

// The destination rectangle within the surface: what a drawing may change.
RECT drawnOn(const gdiSurface& surface, const dibDrawing& d)
{
    return RECT{LONG(std::clamp<int64_t>(d.x, 0, surface.width)),
                LONG(std::clamp<int64_t>(d.y, 0, surface.height)),
                LONG(std::clamp<int64_t>(d.x + d.width, 0, surface.width)),
                LONG(std::clamp<int64_t>(d.y + d.height, 0, surface.height))};
}

template <typename Op>
void drawImage(const drawTarget& target, const dibImage& image, const dibDrawing& d)
{
    gdiSurface* surface = target.surface;
    const bool sameWidth = d.width == d.sourceWidth;
    const bool widened = d.width > d.sourceWidth && d.width % d.sourceWidth == 0;
    std::vector<int64_t> columnOf;      // scaled drawings: image column of each destination column of a clip
    std::optional<paletteRows> palette; // 8-bit images' colours, ready for the row loop
    if (image.bitCount == 8)
        palette.emplace(image.colours);
    for (int32_t k = 0; k < target.clipCount; ++k) {
        const RECT& clip = target.clips[k];
        int64_t left = std::max<int64_t>(d.x, clip.left), right = std::min<int64_t>(d.x + d.width, clip.right);
        int64_t top = std::max<int64_t>(d.y, clip.top), bottom = std::min<int64_t>(d.y + d.height, clip.bottom);
        if (sameWidth || widened) {
            // Only the columns the image has.
            int64_t factor = d.width / d.sourceWidth;
            left = std::max(left, d.x - d.sourceX * factor);
            right = std::min(right, d.x + (image.width - d.sourceX) * factor);
        }
        if (left >= right || top >= bottom)
            continue;
        bool everyColumnInImage = true;
        if (!sameWidth && !widened) {
            columnOf.resize(size_t(right - left));
            for (int64_t c = left; c < right; ++c) {
                int64_t column = d.sourceX + (c - d.x) * d.sourceWidth / d.width;
                columnOf[size_t(c - left)] = column;
                everyColumnInImage = everyColumnInImage && column >= 0 && column < image.width;
            }
        }
        int64_t previousScan = -1;
        uint32_t* previousRow = nullptr;
        for (int64_t row = top; row < bottom; ++row) {
            // The destination's top row comes from the rectangle's top row,
            // which is its highest scan line. Products stay below 2^63:
            // every factor is below 2^32.
            int64_t fromTop = (row - d.y) * d.sourceHeight / d.height;
            int64_t scan = d.sourceY + d.sourceHeight - 1 - fromTop;
            if (scan < 0 || scan >= image.height || !image.holds(scan))
                continue;
            uint32_t* out = surface->pixels + row * int64_t(surface->width) + left;
            const uint8_t* line = image.scanLine(scan);
            if (sameWidth) {
                drawRowSameWidth<Op>(out, line, image, left - d.x + d.sourceX, right - left,
                                     palette ? &*palette : nullptr);
                continue;
            }
            if (std::is_same_v<Op, copyPixel> && everyColumnInImage && scan == previousScan) {
                std::memcpy(out, previousRow, size_t(right - left) * 4); // a row repeated by the scaling
                continue;
            }
            if (widened)
                drawRowWidened<Op>(out, line, image, d.sourceX, left - d.x, right - left, d.width / d.sourceWidth);
            else
                drawRowScaled<Op>(out, line, image, columnOf.data(), right - left);
            previousScan = scan;
            previousRow = out;
        }
    }
    // Nothing outside the destination rectangle was drawn.
    const RECT drawn = drawnOn(*surface, d);
    noteChange(*surface, &drawn);
}

// A BI_RLE8 image drawn into the destination rectangle: each stretch of
// source pixels lands on the destination pixels whose top-left corner lies
// over it, and what the stream moves past is left as it is.
template <typename Op>
class runLengthDrawing {
public:
    runLengthDrawing(const drawTarget& target, const dibImage& image, const dibDrawing& d)
        : target(target), image(image), d(d),
          wholeFactors(d.width % d.sourceWidth == 0 && d.height % d.sourceHeight == 0),
          factorX(d.width / d.sourceWidth), factorY(d.height / d.sourceHeight), palette(image.colours),
          colours(palette.colours)
    {
        if (d.width == d.sourceWidth && d.height == d.sourceHeight && target.clipCount == 1) {
            // Unscaled onto one clip rectangle (a frame drawn into): the
            // source columns and destination rows that land inside it.
            const RECT& clip = target.clips[0];
            oneClip = true;
            firstColumn = std::max<int64_t>({0, d.sourceX, clip.left - d.x + d.sourceX});
            endColumn = std::min<int64_t>({image.width, d.sourceX + d.sourceWidth, clip.right - d.x + d.sourceX});
            firstRow = std::max<int64_t>(d.y, clip.top);
            endRow = std::min<int64_t>(d.y + d.height, clip.bottom);
        }
    }

    void draw()
    {
        if (oneClip && std::is_same_v<Op, copyPixel>) {
            drawCopiesOnOneClip();
            return;
        }
        const uint8_t* at = image.bits;
        const uint8_t* end = image.bits + image.runLengthBytes;
        int64_t x = 0, scan = 0;
        while (end - at >= 2 && scan < image.height) {
            uint8_t count = at[0], value = at[1];
            at += 2;
            if (count > 0) {
                drawStretch(scan, x, count, nullptr, value);
                x += count;
                continue;
            }
            if (value == 0) { // end of line
                x = 0;
                ++scan;
            } else if (value == 1) { // end of image
                break;
            } else if (value == 2) { // move
                if (end - at < 2)
                    break;
                x += at[0];
                scan += at[1];
                at += 2;
            } else { // `value` indices follow, padded to an even count
                int64_t padded = (value + 1) & ~1;
                if (end - at < padded)
                    break;
                drawStretch(scan, x, value, at, 0);
                x += value;
                at += padded;
            }
        }
        noteChange(*target.surface);
    }

private:
    // draw for the commonest drawing, an image with holes copied unscaled
    // into a frame: one loop over the stream with the row and the columns
    // that land inside the clip worked out once per scan line, and short
    // stretches looked up in place (most stretches of such an image are a
    // few pixels between the ones it moves past).
    void drawCopiesOnOneClip()
    {
        const uint8_t* at = image.bits;
        const uint8_t* end = image.bits + image.runLengthBytes;
        const int64_t shift = d.x - d.sourceX; // source column c lands on destination column c + shift
        const int64_t bottomRow = d.y + d.sourceY + d.sourceHeight - 1; // where scan line 0 lands
        int64_t x = 0, scan = 0;
        uint32_t* line = nullptr; // the destination row of `scan` at column `shift`, null when outside
        auto findLine = [&] {
            const int64_t row = bottomRow - scan;
            line = row >= firstRow && row < endRow
                       ? target.surface->pixels + row * int64_t(target.surface->width) + shift
                       : nullptr;
        };
        findLine();
        // Source pixels [x, x + n) of the current scan line: the indices at
        // `indices`, or all `index` when that is null.
        auto stretch = [&](int64_t n, const uint8_t* indices, uint8_t index) {
            const int64_t first = std::max(x, firstColumn), last = std::min(x + n, endColumn);
            if (!line || first >= last)
                return;
            uint32_t* out = line + first;
            const int64_t count = last - first;
            if (!indices) {
                std::fill_n(out, count, colours[index]);
                return;
            }
            const uint8_t* in = indices + (first - x);
            if (count > 16) {
                palette.convert(out, in, count);
                return;
            }
            for (int64_t i = 0; i < count; ++i)
                out[i] = colours[in[i]];
        };
        while (end - at >= 2 && scan < image.height) {
            const uint8_t count = at[0], value = at[1];
            at += 2;
            if (count > 0) {
                stretch(count, nullptr, value);
                x += count;
            } else if (value >= 3) { // `value` indices follow, padded to an even count
                const int64_t padded = (value + 1) & ~1;
                if (end - at < padded)
                    break;
                stretch(value, at, 0);
                x += value;
                at += padded;
            } else if (value == 0) { // end of line
                x = 0;
                ++scan;
                findLine();
            } else if (value == 1) { // end of image
                break;
            } else { // move
                if (end - at < 2)
                    break;
                x += at[0];
                scan += at[1];
                at += 2;
                if (at[-1] != 0)
                    findLine();
            }
        }
        noteChange(*target.surface);
    }

    static int64_t ceilDivide(int64_t a, int64_t b) { return a >= 0 ? (a + b - 1) / b : -(-a / b); }

    // The first destination column (or row, counted from the top) whose
    // top-left corner lies over source column `column` or past it.
    int64_t firstColumnOver(int64_t column) const
    {
        return wholeFactors ? column * factorX : ceilDivide(column * d.width, d.sourceWidth);
    }
    int64_t firstRowOver(int64_t fromTop) const
    {
        return wholeFactors ? fromTop * factorY : ceilDivide(fromTop * d.height, d.sourceHeight);
    }

    // Source pixels [x, x + count) of `scan`: the indices at `indices`, or
    // all `index` when that is null.
    void drawStretch(int64_t scan, int64_t x, int64_t count, const uint8_t* indices, uint8_t index)
    {
        if (oneClip) {
            drawStretchOnOneClip(scan, x, count, indices, index);
            return;
        }
        // The part inside the image and the source rectangle.
        int64_t first = std::max<int64_t>({x, 0, d.sourceX});
        int64_t last = std::min<int64_t>({x + count, image.width, d.sourceX + d.sourceWidth});
        if (first >= last || scan < d.sourceY || scan >= d.sourceY + d.sourceHeight)
            return;
        int64_t fromTop = d.sourceY + d.sourceHeight - 1 - scan;
        int64_t top = d.y + firstRowOver(fromTop), bottom = d.y + firstRowOver(fromTop + 1);
        int64_t left = d.x + firstColumnOver(first - d.sourceX), right = d.x + firstColumnOver(last - d.sourceX);
        gdiSurface* surface = target.surface;
        for (int32_t k = 0; k < target.clipCount; ++k) {
            const RECT& clip = target.clips[k];
            int64_t l = std::max<int64_t>(left, clip.left), r = std::min<int64_t>(right, clip.right);
            int64_t t = std::max<int64_t>(top, clip.top), b = std::min<int64_t>(bottom, clip.bottom);
            if (l >= r || t >= b)
                continue;
            uint32_t* out = surface->pixels + t * int64_t(surface->width);
            if (wholeFactors)
                drawWholeRow(out, l, r, x, indices, index);
            else
                drawScaledRow(out, l, r, x, indices, index);
            // The other rows of a taller square repeat the first.
            for (int64_t row = t + 1; row < b; ++row) {
                uint32_t* next = surface->pixels + row * int64_t(surface->width);
                if (std::is_same_v<Op, copyPixel>)
                    std::memcpy(next + l, out + l, size_t(r - l) * 4);
                else if (wholeFactors)
                    drawWholeRow(next, l, r, x, indices, index);
                else
                    drawScaledRow(next, l, r, x, indices, index);
            }
        }
    }

    // drawStretch unscaled onto one clip rectangle, with the bounds worked
    // out once for the whole image.
    void drawStretchOnOneClip(int64_t scan, int64_t x, int64_t count, const uint8_t* indices, uint8_t index)
    {
        const int64_t row = d.y + d.sourceY + d.sourceHeight - 1 - scan;
        const int64_t first = std::max(x, firstColumn), last = std::min(x + count, endColumn);
        if (row < firstRow || row >= endRow || first >= last)
            return;
        // Source column c lands on destination column c + shift.
        const int64_t shift = d.x - d.sourceX;
        uint32_t* out = target.surface->pixels + row * int64_t(target.surface->width) + (first + shift);
        const int64_t n = last - first;
        if (!indices) {
            const uint32_t colour = colours[index];
            for (int64_t i = 0; i < n; ++i)
                out[i] = Op::apply(out[i], colour);
            return;
        }
        const uint8_t* in = indices + (first - x);
        if (std::is_same_v<Op, copyPixel>) {
            palette.convert(out, in, n);
            return;
        }
        for (int64_t i = 0; i < n; ++i)
            out[i] = Op::apply(out[i], colours[in[i]]);
    }

    // Destination columns [l, r) of one row, for a stretch starting at
    // source column x; the destination is a whole multiple of the source,
    // so each source pixel covers factorX columns and no column is divided.
    void drawWholeRow(uint32_t* out, int64_t l, int64_t r, int64_t x, const uint8_t* indices, uint8_t index) const
    {
        if (!indices) {
            const uint32_t colour = colours[index];
            for (int64_t c = l; c < r; ++c)
                out[c] = Op::apply(out[c], colour);
            return;
        }
        // Source pixel j covers [base + j * factorX, base + (j + 1) * factorX).
        const int64_t base = d.x + (x - d.sourceX) * factorX;
        if (factorX == 1) {
            const uint8_t* in = indices + (l - base);
            for (int64_t c = l; c < r; ++c, ++in)
                out[c] = Op::apply(out[c], colours[*in]);
            return;
        }
        for (int64_t c = l, j = (l - base) / factorX; c < r; ++j) {
            const uint32_t colour = colours[indices[j]];
            const int64_t end = std::min(r, base + (j + 1) * factorX);
            for (; c < end; ++c)
                out[c] = Op::apply(out[c], colour);
        }
    }

    void drawScaledRow(uint32_t* out, int64_t l, int64_t r, int64_t x, const uint8_t* indices, uint8_t index) const
    {
        for (int64_t c = l; c < r; ++c) {
            if (!indices) {
                out[c] = Op::apply(out[c], colours[index]);
                continue;
            }
            int64_t column = d.sourceX + (c - d.x) * d.sourceWidth / d.width;
            out[c] = Op::apply(out[c], colours[indices[column - x]]);
        }
    }

    const drawTarget& target;
    const dibImage& image;
    const dibDrawing& d;
    const bool wholeFactors; // the destination a whole multiple of the source both ways
    const int64_t factorX, factorY;
    const paletteRows palette; // the image's colours, held here where no pixel written can change them
    const uint32_t* const colours;
    bool oneClip = false;                   // unscaled onto one clip rectangle: then the bounds below hold
    int64_t firstColumn = 0, endColumn = 0; // source columns drawn
    int64_t firstRow = 0, endRow = 0;       // destination rows drawn
};

// The scan lines of the source rectangle that lie in the image.
int64_t scanLinesIn(const dibImage& image, int64_t sourceY, int64_t sourceHeight)
{
    int64_t low = std::max<int64_t>(sourceY, std::max<int64_t>(0, image.firstScan));
    int64_t high =
        std::min<int64_t>(sourceY + sourceHeight, std::min(image.height, image.firstScan + image.scanCount));
    return std::max<int64_t>(0, high - low);
}

// The rectangle (surface coordinates) of which a copying drawing of rows
// writes every pixel: its one clip, cut to the columns the image has and to
// the rows whose scan lines it holds (the scan line falls as the row rises,
// so the first and last rows tell). Empty when the drawing is not of that
// kind: run lengths, a scaling other than whole widening, several clips.
RECT rowsDrawnWhole(const drawTarget& target, const dibImage& image, const dibDrawing& d)
{
    const bool sameWidth = d.width == d.sourceWidth;
    const bool widened = d.width > d.sourceWidth && d.width % d.sourceWidth == 0;
    if (image.runLengthBytes > 0 || target.clipCount != 1 || d.width <= 0 || d.height <= 0 || d.sourceWidth <= 0 ||
        d.sourceHeight <= 0 || !(sameWidth || widened))
        return RECT{0, 0, 0, 0};
    const RECT& clip = target.clips[0];
    const int64_t factor = d.width / d.sourceWidth;
    int64_t left = std::max<int64_t>({d.x, clip.left, d.x - d.sourceX * factor});
    int64_t right = std::min<int64_t>({d.x + d.width, clip.right, d.x + (image.width - d.sourceX) * factor});
    int64_t top = std::max<int64_t>(d.y, clip.top), bottom = std::min<int64_t>(d.y + d.height, clip.bottom);
    if (left >= right || top >= bottom)
        return RECT{0, 0, 0, 0};
    auto drawn = [&](int64_t row) {
        int64_t scan = d.sourceY + d.sourceHeight - 1 - (row - d.y) * d.sourceHeight / d.height;
        return scan >= 0 && scan < image.height && image.holds(scan);
    };
    if (!drawn(top) || !drawn(bottom - 1))
        return RECT{0, 0, 0, 0};
    return RECT{LONG(left), LONG(top), LONG(right), LONG(bottom)};
}

// Whether every pixel the drawing would write is read from that very pixel:
// the surface's own memory (a DIB section's) drawn unscaled onto itself, as
// its writer says what it changed. Destination pixel (column c, row r) reads
// bits + (firstScan + scanCount - 1 - scan(r)) * stride + (sourceX + c - x) * 4
// with scan(r) = sourceY + sourceHeight - 1 - (r - y); with rows of the
// surface's width stored top row first, that is the pixel itself for every
// c and r exactly when it is for one.
bool drawsOntoItself(const gdiSurface& surface, const dibImage& image, const dibDrawing& d)
{
    if (image.bitCount != 32 || image.runLengthBytes > 0 || !image.topDown ||
        image.stride != int64_t(surface.width) * 4 || d.width != d.sourceWidth || d.height != d.sourceHeight)
        return false;
    // In 128 bits: no row count or stride of an image given can overflow.
    const __int128 apart =
        __int128(reinterpret_cast<uintptr_t>(image.bits)) - __int128(reinterpret_cast<uintptr_t>(surface.pixels));
    const __int128 rows = __int128(image.firstScan) + image.scanCount - d.sourceY - d.sourceHeight - d.y;
    return apart + rows * image.stride + __int128(d.sourceX - d.x) * 4 == 0;
}

bool drawDib(HDC dc, const dibImage& image, const dibDrawing& drawing, DWORD rop)
{
    dcAccess access(dc, nullptr, true);
    if (!access.ok[0])
        return false;
    const drawTarget& target = access.target[0];
    dibDrawing d = drawing;
    d.x += target.originX;
    d.y += target.originY;
    if (rop == SRCCOPY && drawsOntoItself(*target.surface, image, d)) {
        // Nothing to copy: only the change is counted, so a copy made from
        // the surface before takes the rectangle again.
        clearStalePixels(*target.surface);
        const RECT drawn = drawnOn(*target.surface, d);
        noteChange(*target.surface, &drawn);
        return true;
    }
    const bool runLengths = image.runLengthBytes > 0;
    if (rop == SRCCOPY) {
        const RECT whole = rowsDrawnWhole(target, image, d);
        coverStalePixels(*target.surface, whole.left, whole.top, whole.right, whole.bottom);
    } else {
        clearStalePixels(*target.surface);
    }
    switch (rop) {
    case SRCCOPY:
        runLengths ? runLengthDrawing<copyPixel>(target, image, d).draw() : drawImage<copyPixel>(target, image, d);
        return true;
    case SRCAND:
        runLengths ? runLengthDrawing<andPixel>(target, image, d).draw() : drawImage<andPixel>(target, image, d);
        return true;
    case SRCPAINT:
        runLengths ? runLengthDrawing<orPixel>(target, image, d).draw() : drawImage<orPixel>(target, image, d);
        return true;
    default:
        return false;
    }
}

} // namespace

int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int sourceX, int sourceY, UINT startScan,
                      UINT scanLines, const void* bits, const BITMAPINFO* info, UINT colorUse)
{
    dibImage image;
    if (!readImage(info, colorUse, bits, false, &image))
        return 0;
    image.firstScan = startScan;
    image.scanCount = scanLines;
    int64_t given =
        std::max<int64_t>(0, std::min<int64_t>(int64_t(startScan) + scanLines, image.height) - startScan);
    if (given == 0)
        return 0;
    dibDrawing d{x, y, width, height, sourceX, sourceY, width, height};
    return drawDib(dc, image, d, SRCCOPY) ? int(given) : 0;
}

int StretchDIBits(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                  int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    dibImage image;
    if (!readImage(info, usage, bits, true, &image) || width <= 0 || height <= 0 || sourceWidth <= 0 ||
        sourceHeight <= 0)
        return 0;
    image.firstScan = 0;
    image.scanCount = image.height;
    dibDrawing d{x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight};
    if (!drawDib(dc, image, d, rop))
        return 0;
    return int(scanLinesIn(image, sourceY, sourceHeight));
}
