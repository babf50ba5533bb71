// Drawing for the controls and the shell's windows: labels (text through
// platform/text, laid out into a private buffer and then copied onto the
// device context), filled and framed rectangles, icons, system colours.
#include <algorithm>
#include <cstring>

#include "platform/software/gdi.h"
#include "platform/text/text.h"
#include "platform/window/windowSystem.h"

namespace {

// Paints labels, plain rectangles and one-pixel frames onto a device context. A label is rendered
// off screen: drawLabel fills a private buffer with the background, picks a font size through
// fittedLabelPixels, breaks the text with labelLines, draws the lines, and hands the buffer to
// copyOntoDc, which writes the clipped parts to the surface. Sizing and drawing share fontOf and
// labelLines, so both see the same line breaks. An explicit pixelSize in the style wins over its
// points.
textFont fontOf(const labelStyle& style)
{
    return textFont{style.pixelSize > 0 ? style.pixelSize : textPixelsForPoints(style.points), style.bold};
}

// Copies a buffer that stands for `box` (dc coordinates) onto the context,
// within its clip.
void copyOntoDc(HDC dc, const RECT& box, const std::vector<uint32_t>& buffer)
{
    LONG w = box.right - box.left;
    accessDcPixels(dc, [&](const dcPixels& target) {
        // The box moves from dc to surface coordinates here, while the buffer keeps its own origin
        // at the box's corner. With placed.left at -5 and r.left at 0, copying starts at buffer
        // column 5.
        RECT placed = rectOffset(box, target.originX, target.originY);
        for (int32_t i = 0; i < target.clipCount; ++i) {
            RECT r = rectIntersection(placed, target.clips[i]);
            r = rectIntersection(r, RECT{0, 0, target.surface.width, target.surface.height});
            for (LONG y = r.top; y < r.bottom; ++y)
                std::memcpy(target.surface.pixels + size_t(y) * size_t(target.surface.pitch) + size_t(r.left),
                            buffer.data() + size_t(y - placed.top) * size_t(w) + size_t(r.left - placed.left),
                            size_t(r.right - r.left) * 4);
        }
    });
}

} // namespace

COLORREF systemColor(int index)
{
    switch (index) {
    case COLOR_WINDOW:
    case COLOR_STATIC:
    case COLOR_HIGHLIGHTTEXT:
        return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT:
        return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT:
        return RGB(0, 84, 166);
    case COLOR_BTNFACE:
        return RGB(222, 222, 222);
    default:
        return RGB(192, 192, 192);
    }
}

void fillDcRect(HDC dc, const RECT& rect, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void frameDcRect(HDC dc, const RECT& r, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    // Rectangles exclude their right and bottom edges, so the last row is bottom - 1 and the last
    // column right - 1. For {0, 0, 10, 5} the strips cover rows 0 and 4 and columns 0 and 9.
    RECT edges[4] = {{r.left, r.top, r.right, r.top + 1},
                     {r.left, r.bottom - 1, r.right, r.bottom},
                     {r.left, r.top, r.left + 1, r.bottom},
                     {r.right - 1, r.top, r.right, r.bottom}};
    for (const RECT& edge : edges)
        FillRect(dc, &edge, brush);
    DeleteObject(brush);
}

void drawFramedLabel(HDC dc, const RECT& box, COLORREF frame, COLORREF face, COLORREF color,
                     std::u16string_view text, const labelStyle& style)
{
    frameDcRect(dc, box, frame);
    // The label fills its whole box with the face colour, so it is inset by one pixel to leave the
    // frame standing.
    drawLabel(dc, RECT{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, face, color, text, style);
}

int32_t measureLabel(std::u16string_view text, const labelStyle& style)
{
    int32_t w = 0, h = 0;
    textMeasure(fontOf(style), text, &w, &h);
    return w;
}

namespace {

// The lines of `text` at `font`, wrapped at `width` when the style wraps.
std::vector<textLine> labelLines(const textFont& font, std::u16string_view text, LONG width,
                                 const labelStyle& style)
{
    std::vector<textLine> lines;
    if (style.wrap)
        textWrap(font, text, width, &lines);
    else
        lines.push_back(textLine{0, text.size()});
    return lines;
}

} // namespace

int32_t fittedLabelPixels(LONG w, LONG h, std::u16string_view text, const labelStyle& style)
{
    textFont font = fontOf(style);
    if (style.pixelSize > 0 || !style.shrinkToFit)
        return font.pixelSize;
    // Two thirds of the starting size, rounded up, is the floor: 16 gives (32 + 2) / 3 = 11, so
    // sizes from 16 down to 11 are tried.
    const int32_t smallest = (font.pixelSize * 2 + 2) / 3;
    for (;; --font.pixelSize) {
        textLineMetrics metrics;
        textGetLineMetrics(font, &metrics);
        std::vector<textLine> lines = labelLines(font, text, w, style);
        int32_t widest = 0;
        for (const textLine& line : lines) {
            int32_t lineWidth = 0, lineHeight = 0;
            textMeasure(font, text.substr(line.start, line.length), &lineWidth, &lineHeight);
            widest = std::max(widest, lineWidth);
        }
        bool fits = metrics.lineHeight * int32_t(lines.size() - 1) + metrics.height <= h && widest <= w;
        // At the floor the size is returned even if the text still does not fit, which also ends
        // the loop.
        if (fits || font.pixelSize <= smallest)
            return font.pixelSize;
    }
}

void drawLabel(HDC dc, const RECT& box, COLORREF background, COLORREF color, std::u16string_view text,
               const labelStyle& style)
{
    LONG w = box.right - box.left, h = box.bottom - box.top;
    if (w <= 0 || h <= 0)
        return;
    std::vector<uint32_t> buffer(size_t(w) * size_t(h), pixelFromColorref(background));
    textPixelBuffer target{buffer.data(), w, h, w};
    RECT clip{0, 0, w, h};
    textFont font = fontOf(style);
    font.pixelSize = fittedLabelPixels(w, h, text, style);
    textLineMetrics metrics;
    textGetLineMetrics(font, &metrics);
    std::vector<textLine> lines = labelLines(font, text, w, style);
    int32_t y = style.middle ? (h - metrics.height * int32_t(lines.size())) / 2 : 0;
    for (const textLine& line : lines) {
        std::u16string_view part = text.substr(line.start, line.length);
        int32_t lineWidth = 0, lineHeight = 0;
        textMeasure(font, part, &lineWidth, &lineHeight);
        int32_t x = style.align == labelAlign::center  ? (w - lineWidth) / 2
                    : style.align == labelAlign::right ? w - lineWidth
                                                       : 0;
        textDraw(target, clip, x, y, pixelFromColorref(color), font, part);
        y += metrics.lineHeight;
    }
    copyOntoDc(dc, box, buffer);
}
