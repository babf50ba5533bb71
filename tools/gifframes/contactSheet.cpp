// The contact sheet's layout, its font and its pixels (see contactSheet.h).
#include "tools/gifframes/contactSheet.h"

#include <algorithm>
#include <cstring>

#include "tools/gifframes/pngWriter.h"

namespace {

// Lays frames out in a grid and paints them, with their labels, into one pixel buffer that is then
// encoded as a PNG. The constructor settles the geometry first: it measures the longest expected
// label, has layOutSheet choose the grid, then allocates the buffer and fills it with background.
// Placing and encoding only read that layout. With no frames, or past the size cap, the sheet's
// width and height stay 0, so the buffer is empty, place does nothing and encode reports an error.
constexpr int32_t glyphHeight = 5;
constexpr int32_t glyphSpacing = 1; // blank columns after each glyph
constexpr int32_t sheetGap = 4;     // pixels around and between cells, at every scale
constexpr int32_t labelSpacing = 2; // blank rows between a picture and its label, times the scale
// The largest sheet made: beyond it the frames are better looked at one by one.
constexpr int64_t largestSheetBytes = int64_t(1) << 30;

// The font: what the labels need and nothing more. '#' is ink.
struct glyph {
    char character;
    // The first row's length is taken as the glyph's width, so all five rows must be equally long;
    // drawLabel indexes each of them up to it.
    const char* rows[glyphHeight];
};

const glyph font[] = {
    {'0', {"###", "#.#", "#.#", "#.#", "###"}},
    {'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {'2', {"###", "..#", "###", "#..", "###"}},
    {'3', {"###", "..#", ".##", "..#", "###"}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}},
    {'5', {"###", "#..", "###", "..#", "###"}},
    {'6', {"###", "#..", "###", "#.#", "###"}},
    {'7', {"###", "..#", ".#.", ".#.", ".#."}},
    {'8', {"###", "#.#", "###", "#.#", "###"}},
    {'9', {"###", "#.#", "###", "..#", "###"}},
    {'m', {".....", "####.", "#.#.#", "#.#.#", "#.#.#"}},
    {'s', {"...", ".##", "#..", "..#", "##."}},
    {' ', {"..", "..", "..", "..", ".."}},
};

const glyph* findGlyph(char c)
{
    for (const glyph& g : font)
        if (g.character == c)
            return &g;
    return nullptr;
}

int32_t glyphWidth(const glyph& g) { return int32_t(std::strlen(g.rows[0])); }

// Labels grow with the pictures so that they stay readable beside large frames.
int32_t fontScaleFor(int32_t frameWidth) { return std::clamp(frameWidth / 100 + 1, 1, 4); }

// A square gives 1000 and longer shapes more: 300 by 200 gives 1500. The divisor is at least 1
// because layOutSheet starts by scoring a best size of 0 by 0.
int64_t squareness(int64_t width, int64_t height)
{
    // max / min compared without division: scaled by 1000 for a stable order.
    return std::max(width, height) * 1000 / std::max<int64_t>(1, std::min(width, height));
}

} // namespace

int32_t sheetLayout::labelTop(int32_t frame) const
{
    return cellTop(frame) + frameHeight + labelSpacing * fontScale;
}

std::string sheetLabel(int32_t index, int32_t delayMs)
{
    return std::to_string(index) + " " + std::to_string(delayMs) + "ms";
}

int32_t labelWidth(const std::string& text)
{
    int32_t width = 0;
    // Characters without a glyph add nothing, matching drawLabel, which skips them. "0 5ms" is 4 +
    // 3 + 4 + 6 + 4 = 21, less the trailing blank column: 20.
    for (char c : text)
        if (const glyph* g = findGlyph(c))
            width += glyphWidth(*g) + glyphSpacing;
    return width > 0 ? width - glyphSpacing : 0;
}

sheetLayout layOutSheet(int32_t frameCount, int32_t frameWidth, int32_t frameHeight, int32_t longestLabel)
{
    sheetLayout l;
    l.frameCount = std::max(frameCount, 0);
    l.frameWidth = std::max(frameWidth, 0);
    l.frameHeight = std::max(frameHeight, 0);
    l.fontScale = fontScaleFor(l.frameWidth);
    l.gap = sheetGap;
    // A narrow frame's cell is widened to hold the label: 10 pixel frames with a 20 pixel label
    // get cells 20 wide.
    l.cellWidth = std::max(l.frameWidth, longestLabel * l.fontScale);
    l.cellHeight = l.frameHeight + (labelSpacing + glyphHeight) * l.fontScale;
    // Leaves columns at 0, so cellLeft and cellTop, which divide by it, must not be called on this
    // layout.
    if (l.frameCount == 0)
        return l;
    int64_t bestWidth = 0, bestHeight = 0;
    for (int32_t columns = 1; columns <= l.frameCount; ++columns) {
        // Rounds up: 5 frames in 3 columns need (5 + 2) / 3 = 2 rows.
        int32_t rows = (l.frameCount + columns - 1) / columns;
        // For 5 frames in 4 columns there are 2 rows, yet 3 columns already hold 3 * 2 = 6, so 4
        // is skipped.
        if (columns > 1 && (columns - 1) * rows >= l.frameCount)
            continue; // the last column would be empty
        int64_t width = columns * (int64_t(l.cellWidth) + l.gap) + l.gap;
        int64_t height = rows * (int64_t(l.cellHeight) + l.gap) + l.gap;
        int64_t s = squareness(width, height), best = squareness(bestWidth, bestHeight);
        // One column is accepted unconditionally, since the initial 0 by 0 best scores 0 and no
        // real size could beat it.
        if (columns == 1 || s < best || (s == best && width * height < bestWidth * bestHeight)) {
            l.columns = columns;
            l.rows = rows;
            bestWidth = width;
            bestHeight = height;
        }
    }
    // Counts 4 bytes a pixel even for RGB sheets. Passing this also guarantees that both sides fit
    // in int32_t.
    if (bestWidth * bestHeight * 4 <= largestSheetBytes) {
        l.width = int32_t(bestWidth);
        l.height = int32_t(bestHeight);
    }
    return l;
}

// All digits are equally wide, so the highest index with the longest delay gives the widest label.
// Layout and channels must be set before the body sizes the buffer from them.
contactSheet::contactSheet(int32_t frameCount, int32_t frameWidth, int32_t frameHeight, int32_t longestDelayMs,
                           bool withAlpha)
    : layout(layOutSheet(frameCount, frameWidth, frameHeight,
                         labelWidth(sheetLabel(std::max(frameCount - 1, 0), std::max(longestDelayMs, 0))))),
      channels(withAlpha ? 4 : 3)
{
    pixels.resize(size_t(layout.width) * size_t(layout.height) * size_t(channels));
    fill(0, 0, layout.width, layout.height, backgroundRgb);
}

uint8_t* contactSheet::pixel(int32_t x, int32_t y)
{
    return pixels.data() + (size_t(y) * size_t(layout.width) + size_t(x)) * size_t(channels);
}

void contactSheet::fill(int32_t left, int32_t top, int32_t width, int32_t height, const uint8_t rgb[3])
{
    // Clips at the right and bottom edges only; left and top must not be negative.
    for (int32_t y = top; y < top + height && y < layout.height; ++y)
        for (int32_t x = left; x < left + width && x < layout.width; ++x) {
            uint8_t* p = pixel(x, y);
            std::copy_n(rgb, 3, p);
            if (channels == 4)
                p[3] = 0xFF;
        }
}

void contactSheet::place(int32_t index, const sheetFrame& frame, int32_t delayMs)
{
    // Must come before cellLeft and cellTop, which divide by a column count that is 0 when there
    // are no frames.
    if (index < 0 || index >= layout.frameCount || pixels.empty())
        return;
    const int32_t left = layout.cellLeft(index), top = layout.cellTop(index);
    // A frame that fits its cell is copied pixel for pixel; a larger one
    // is shrunk to the cell (nearest pixel), the thumbnail render asked for.
    const bool fits = frame.width <= layout.frameWidth && frame.height <= layout.frameHeight;
    // If either side is too large, both are resampled to the picture area, each at its own scale.
    const int32_t width = fits ? frame.width : layout.frameWidth;
    // A height of 0 skips the copy loop, so null pixels are never read.
    const int32_t height = !frame.pixels ? 0 : fits ? frame.height : layout.frameHeight;
    for (int32_t y = 0; y < height; ++y) {
        // Multiplying in 64 bits before dividing avoids overflow and stays inside the source:
        // shrinking 300 rows to 100 maps row 99 to 297.
        const int64_t fromY = fits ? y : int64_t(y) * frame.height / height;
        const uint8_t* row = static_cast<const uint8_t*>(frame.pixels) + size_t(fromY) * frame.rowBytes;
        for (int32_t x = 0; x < width; ++x) {
            const size_t fromX = fits ? size_t(x) : size_t(int64_t(x) * frame.width / width);
            uint8_t* to = pixel(left + x, top + y);
            // Alpha starts opaque and only rgba input overwrites it.
            uint8_t rgba[4] = {0, 0, 0, 0xFF};
            if (frame.layout == sheetPixels::xrgbWords) {
                uint32_t word;
                // memcpy works at any alignment, and shifting the word's value gives red, green
                // and blue regardless of byte order.
                std::memcpy(&word, row + 4 * fromX, 4);
                rgba[0] = uint8_t(word >> 16);
                rgba[1] = uint8_t(word >> 8);
                rgba[2] = uint8_t(word);
            } else {
                const size_t size = frame.layout == sheetPixels::rgba ? 4 : 3;
                std::copy_n(row + size * fromX, size, rgba);
            }
            // On an RGB sheet the alpha byte is dropped, not blended with the background.
            std::copy_n(rgba, size_t(channels), to);
        }
    }
    drawLabel(index, delayMs);
}

void contactSheet::drawLabel(int32_t index, int32_t delayMs)
{
    const int32_t scale = layout.fontScale;
    int32_t x = layout.cellLeft(index);
    const int32_t right = x + layout.cellWidth, top = layout.labelTop(index);
    for (char c : sheetLabel(index, delayMs)) {
        const glyph* g = findGlyph(c);
        // A skipped glyph doesn't advance x, so a narrower one after it may still be drawn.
        if (!g || x + glyphWidth(*g) * scale > right)
            continue; // a delay longer than the sheet was made for stays inside its cell
        for (int32_t row = 0; row < glyphHeight; ++row)
            for (int32_t column = 0; column < glyphWidth(*g); ++column)
                if (g->rows[row][column] == '#')
                    fill(x + column * scale, top + row * scale, scale, scale, inkRgb);
        x += (glyphWidth(*g) + glyphSpacing) * scale;
    }
}

bool contactSheet::encode(std::vector<uint8_t>& png, std::string& error) const
{
    // Tested before the buffer, which is empty in this case too, so that the error names the right
    // cause.
    if (layout.frameCount == 0) {
        error = "no frames for a contact sheet";
        return false;
    }
    if (pixels.empty()) {
        error = "the contact sheet would be too large";
        return false;
    }
    return encodeBytePng(pixels.data(), layout.width, layout.height, channels,
                         size_t(layout.width) * size_t(channels), png, error);
}
