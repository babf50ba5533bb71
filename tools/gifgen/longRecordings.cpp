// The long animations the parallel load is measured on, in which most of
// the screen changes from frame to frame, as it does when users wait: a
// 1280 x 720 screen recording of a page scrolled in a browser, and an
// 800 x 600 dashboard of strip charts that move on at every frame. Too large
// to commit: gifgen writes them when named (`gifgen DIR long/`).
#include <algorithm>
#include <cstring>
#include <vector>

#include "tools/gifgen/generators.h"
#include "tools/gifgen/sceneParts.h"

namespace {

// A long page of made-up text: headings, paragraphs and flat figures (a bar
// chart, a coloured diagram), `width` wide, at least `height` tall.
indexCanvas paintPage(uint32_t width, uint32_t height, uint8_t paper, uint8_t ink, uint8_t heading,
                      const uint8_t* figureColours, int colours, seededRandom& random)
{
    indexCanvas page(width, height, paper);
    const int w = int(width), margin = 40;
    int y = 24;
    while (y < int(height)) {
        page.fill(margin, y, w / 3, 18, heading);
        textLine(page, margin + 6, y + 5, w / 3 - 12, paper, random);
        y += 34;
        for (int paragraph = 0, count = 2 + random.below(3); paragraph < count; ++paragraph) {
            for (int line = 0, lines = 3 + random.below(6); line < lines; ++line, y += 14)
                textLine(page, margin, y, line + 1 == lines ? random.below(w / 2) + 40 : w - 2 * margin, ink,
                         random);
            y += 10;
        }
        if (random.below(2) == 0) { // a figure: a bar chart on a tinted panel
            const int figureH = 120 + random.below(120), figureW = w - 2 * margin;
            page.fill(margin, y, figureW, figureH, figureColours[0]);
            for (int x = margin + 16; x + 24 < margin + figureW; x += 36) {
                const int bar = 10 + random.below(figureH - 30);
                page.fill(x, y + figureH - 10 - bar, 24, bar, figureColours[1 + random.below(colours - 1)]);
            }
            y += figureH + 20;
        }
    }
    return page;
}

} // namespace

std::vector<uint8_t> makeScrollingRecording(uint32_t width, uint32_t height, int frameCount, uint32_t seed)
{
    using namespace desktopColours;
    const std::vector<gifColor>& palette = desktopPalette();
    seededRandom random(seed);
    const int w = int(width), h = int(height);
    indexCanvas scene(width, height, desktop);
    scene.fill(0, h - 32, w, 32, face); // the task bar
    scene.fill(0, h - 32, w, 1, white);
    textLine(scene, 14, h - 20, 50, black, random);
    window(scene, 0, 0, w, h - 32, face, shadow, title, white, white, random); // the browser, maximised
    textLine(scene, 10, 32, 400, black, random);                               // its address bar
    // The page's view, beside the scroll bar; 8 pixels a frame for 30
    // frames in 40, then still while the pointer moves.
    const int viewX = 6, viewY = 50, barW = 16, viewW = w - 12 - barW, viewH = h - 32 - 56;
    const int step = 8, scrolled = (frameCount / 40 * 30 + std::min(frameCount % 40, 30)) * step;
    const uint8_t figureColours[] = {lightBlue, red, green, yellow, title};
    const indexCanvas page = paintPage(uint32_t(viewW), uint32_t(viewH + scrolled + step), white, text, title,
                                       figureColours, 5, random);
    int offset = 0;
    double pointerX = w * 0.6, pointerY = h * 0.5;
    auto paint = [&](int f, indexCanvas& frame) {
        const bool scrolling = f > 0 && f % 40 < 30;
        if (scrolling)
            offset += step;
        else if (f > 0) {
            pointerX = std::clamp(pointerX + random.range(-30, 30), 40.0, w - 60.0);
            pointerY = std::clamp(pointerY + random.range(-20, 20), 80.0, h - 80.0);
        }
        frame.pixels = scene.pixels;
        for (int row = 0; row < viewH; ++row)
            std::memcpy(&frame.at(uint32_t(viewX), uint32_t(viewY + row)),
                        &page.pixels[size_t(offset + row) * page.width], size_t(viewW));
        const int thumbH = std::max(20, viewH * viewH / int(page.height));
        const int thumbY = viewY + (viewH - thumbH) * offset / std::max(1, int(page.height) - viewH);
        frame.fill(viewX + viewW, viewY, barW, viewH, face);
        frame.fill(viewX + viewW + 2, thumbY, barW - 4, thumbH, shadow);
        pointer(frame, int(pointerX), int(pointerY), black, white);
    };
    return encodeChangedRectangles(width, height, palette, frameCount, 4, paint);
}

std::vector<uint8_t> makeStripChartDashboard(uint32_t width, uint32_t height, int frameCount, uint32_t seed)
{
    using namespace dashboardColours;
    const std::vector<gifColor>& palette = dashboardPalette();
    seededRandom random(seed);
    const int w = int(width), h = int(height);
    indexCanvas scene = dashboardBackdrop(width, height, random);
    // Four panels, each a chart of two traces that move left 3 pixels a frame.
    const int columns = 2, rows = 2, gap = 16, top = 56;
    const int panelW = (w - gap * (columns + 1)) / columns, panelH = (h - top - gap * rows) / rows;
    const int plotW = panelW - 20, plotH = panelH - 40, speed = 3;
    struct chart {
        int x, y;
        std::vector<double> traces[2];
    };
    std::vector<chart> charts;
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < columns; ++col) {
            chart c{gap + col * (panelW + gap) + 10, top + row * (panelH + gap) + 30, {}};
            scene.fill(c.x - 10, c.y - 30, panelW, panelH, edge);
            scene.fill(c.x - 9, c.y - 29, panelW - 2, panelH - 2, panel);
            textLine(scene, c.x, c.y - 20, 140, ink, random);
            for (std::vector<double>& trace : c.traces) {
                double level = random.range(0.2, 0.8) * plotH;
                for (int x = 0; x < plotW; ++x)
                    trace.push_back(level = std::clamp(level + random.range(-4, 4), 2.0, plotH - 3.0));
            }
            charts.push_back(std::move(c));
        }
    auto paint = [&](int f, indexCanvas& frame) {
        for (int d = 0, value = f; d < 4; ++d, value /= 10) // the frame counter in the header
            sevenSegmentDigit(scene, w - 40 - d * 26, 2, value % 10, orange, dim);
        for (chart& c : charts) {
            if (f > 0)
                for (std::vector<double>& trace : c.traces) {
                    trace.erase(trace.begin(), trace.begin() + speed);
                    for (int k = 0; k < speed; ++k)
                        trace.push_back(std::clamp(trace.back() + random.range(-4, 4), 2.0, plotH - 3.0));
                }
            scene.fill(c.x, c.y, plotW, plotH, night);
            for (int gy = 0; gy < plotH; gy += 40) // the grid, its columns moving with the traces
                scene.fill(c.x, c.y + gy, plotW, 1, dim);
            for (int gx = 50 - f * speed % 50; gx < plotW; gx += 50)
                scene.fill(c.x + gx, c.y, 1, plotH, dim);
            for (int t = 0; t < 2; ++t)
                for (int x = 1; x < plotW; ++x) {
                    const int a = int(c.traces[t][size_t(x - 1)]), b = int(c.traces[t][size_t(x)]);
                    scene.fill(c.x + x, c.y + plotH - 1 - std::max(a, b), 1, std::abs(a - b) + 2,
                               t ? orange : green);
                }
        }
        frame.pixels = scene.pixels;
    };
    return encodeChangedRectangles(width, height, palette, frameCount, 4, paint);
}
