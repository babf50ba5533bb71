// The pieces the fixed-palette scenes share (see sceneParts.h).
#include "tools/gifgen/sceneParts.h"

#include <algorithm>

#include "tools/gifwrite/gifWriter.h"

namespace {

// Index 15 of the 16-colour scenes is never drawn: it marks unchanged pixels.
constexpr uint8_t unchanged = 15;

} // namespace

// Keeps two canvases: the frame last written and the one being painted. The sizes go into 16-bit
// fields, and the palette must reach index 15, which later frames name as transparent.
std::vector<uint8_t> encodeChangedRectangles(uint32_t width, uint32_t height, const std::vector<gifColor>& palette,
                                             int frameCount, uint16_t delay,
                                             const std::function<void(int, indexCanvas&)>& paint)
{
    gifWriter w;
    w.header();
    w.screen({.width = uint16_t(width), .height = uint16_t(height), .globalTable = palette});
    w.loopForever();
    indexCanvas shown(width, height, 0), next(width, height, 0);
    for (int f = 0; f < frameCount; ++f) {
        paint(f, next);
        // There is no earlier frame to show through, so the first one is written whole and without
        // a transparent index.
        if (f == 0) {
            w.graphicControl({.disposalMethod = 1, .delayTime = delay});
            w.image({.width = uint16_t(width), .height = uint16_t(height)}, next.pixels);
        } else {
            // The right and bottom edges are exclusive, so the differences below give the width
            // and height directly.
            changedRect r = findChanges(shown.pixels, next.pixels, width, height);
            w.graphicControl(
                {.disposalMethod = 1, .transparencyFlag = 1, .delayTime = delay, .transparentIndex = unchanged});
            w.image({.left = uint16_t(r.left),
                     .top = uint16_t(r.top),
                     .width = uint16_t(r.right - r.left),
                     .height = uint16_t(r.bottom - r.top)},
                    changedPixels(shown.pixels, next.pixels, width, r, unchanged));
        }
        // The painted frame becomes the one to compare with, and paint gets the older canvas back:
        // frame 3 is drawn over frame 1. A scene that left pixels unpainted would bring back stale
        // ones.
        std::swap(shown, next);
    }
    w.trailer();
    return w.bytes;
}

void glyph(indexCanvas& c, int x, int y, uint32_t code, uint8_t ink)
{
    // Left, right and middle stems, then top, middle and bottom bars, then a small block. Bit s of
    // the code picks entry s: code 9 has bits 0 and 3, a left stem with a top bar.
    static const int strokes[7][4] = {{0, 0, 1, 8}, {4, 0, 1, 8}, {2, 0, 1, 8}, {0, 0, 5, 1},
                                      {0, 4, 5, 1}, {0, 7, 5, 1}, {1, 2, 3, 3}};
    for (int s = 0; s < 7; ++s)
        if (code >> s & 1)
            c.fill(x + strokes[s][0], y + strokes[s][1], strokes[s][2], strokes[s][3], ink);
}

uint32_t glyphCode(seededRandom& random)
{
    uint32_t code = 0;
    // A repeated stroke sets no new bit, so the loop runs until two different strokes are in. The
    // number of draws therefore varies from glyph to glyph.
    while (__builtin_popcount(code) < 2)
        code |= 1u << random.below(7);
    return code;
}

// Cells are 7 pixels apart and about one in six stays empty as a word gap. Only cells that fit
// whole are drawn: a width of 20 holds three, at 0, 7 and 14.
void textLine(indexCanvas& c, int x, int y, int width, uint8_t ink, seededRandom& random)
{
    for (int at = 0; at + 6 <= width; at += 7)
        if (random.below(6) != 0)
            glyph(c, x + at, y, glyphCode(random), ink);
}

void window(indexCanvas& c, int x, int y, int w, int h, uint8_t face, uint8_t shadow, uint8_t title,
            uint8_t titleInk, uint8_t client, seededRandom& random)
{
    // The face is laid one pixel inside the shadow, which leaves the shadow as a border. The parts
    // after it go on top, so the order matters.
    c.fill(x, y, w, h, shadow);
    c.fill(x + 1, y + 1, w - 2, h - 2, face);
    c.fill(x + 3, y + 3, w - 6, 22, title);
    textLine(c, x + 10, y + 10, std::min(w / 3, 200), titleInk, random);
    c.fill(x + w - 22, y + 6, 16, 16, face);
    c.fill(x + 6, y + 50, w - 12, h - 56, client);
}

void pointer(indexCanvas& c, int x, int y, uint8_t outline, uint8_t inside)
{
    for (int r = 0; r < 17; ++r) {
        // The arrow widens by a pixel a row down to row 11, then narrows by two: row 12 reaches
        // column 9 and row 16 column 1.
        int across = r < 12 ? r : 11 - (r - 11) * 2;
        for (int col = 0; col <= std::max(0, across); ++col)
            c.fill(x + col, y + r, 1, 1, col == 0 || col == across || r == 16 ? outline : inside);
    }
}

// The digit must be 0 to 9, as it indexes the table unchecked.
void sevenSegmentDigit(indexCanvas& c, int x, int y, int digit, uint8_t lit, uint8_t dim)
{
    // Clockwise from the top, with the middle bar last. Bit s in the table below stands for
    // segment s, so the two must keep the same order.
    static const int segments[7][4] = {{4, 0, 12, 4},  {16, 4, 4, 12}, {16, 20, 4, 12}, {4, 32, 12, 4},
                                       {0, 20, 4, 12}, {0, 4, 4, 12},  {4, 16, 12, 4}};
    static const uint8_t shown[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    // Unlit segments are painted too, so a new digit fully replaces the one before it at the same
    // place.
    for (int s = 0; s < 7; ++s)
        c.fill(x + segments[s][0], y + segments[s][1], segments[s][2], segments[s][3],
               shown[digit] >> s & 1 ? lit : dim);
}

const std::vector<gifColor>& desktopPalette()
{
    // The order follows desktopColours, since scenes paint by those numbers. The black entries
    // after the eleven named colours fill the table up to index 15.
    static const std::vector<gifColor> palette = {
        {0, 96, 120}, {255, 255, 255}, {0, 0, 0},     {212, 208, 200}, {128, 128, 128}, {10, 36, 106},
        {30, 30, 30}, {200, 40, 40},   {40, 160, 60}, {240, 200, 40},  {166, 202, 240}, {0, 0, 0},
        {0, 0, 0},    {0, 0, 0},       {0, 0, 0},     {255, 0, 255}};
    return palette;
}

const std::vector<gifColor>& dashboardPalette()
{
    // The first eight entries follow dashboardColours in order; the rest pad the table to 16.
    static const std::vector<gifColor> palette = {{20, 24, 40},   {40, 48, 72},   {70, 80, 110}, {200, 210, 230},
                                                  {60, 200, 120}, {240, 150, 40}, {220, 60, 60}, {60, 66, 96},
                                                  {0, 0, 0},      {0, 0, 0},      {0, 0, 0},     {0, 0, 0},
                                                  {0, 0, 0},      {0, 0, 0},      {0, 0, 0},     {255, 0, 255}};
    return palette;
}

// The title takes its draws from the caller's source, so the point at which this is called affects
// what the caller draws next.
indexCanvas dashboardBackdrop(uint32_t width, uint32_t height, seededRandom& random)
{
    using namespace dashboardColours;
    indexCanvas scene(width, height, night);
    scene.fill(0, 0, int(width), 40, panel);
    textLine(scene, 16, 16, 240, ink, random);
    return scene;
}
