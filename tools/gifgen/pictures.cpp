// The true-colour pictures behind the benchmark set: a photo-like landscape
// (smooth sky, hazy ridges, a lake with reflections, textured fields, grain)
// and a screen-capture-like desktop (flat windows, text, grids, icons). Both
// are drawn in coordinates relative to the picture size, so a small and a
// large picture of one seed show the same scene.
#include <algorithm>
#include <cmath>

#include "tools/gifgen/generators.h"

namespace {

// Rises from 0 at a to 1 at b and stays flat outside them. Here a must differ from b, or the
// division has no meaning.
double smoothstep(double a, double b, double x)
{
    double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Octaves enough to reach about two pixels at this size.
int octavesFor(double featureSize, double pixels)
{
    int n = 1;
    // Each octave halves the feature. For 0.3 of 384 pixels the sizes run 57.6, 28.8, 14.4, 7.2,
    // 3.6, 1.8, so the loop stops at 6 octaves; 1200 pixels give 8.
    while (n < 9 && featureSize / double(1 << n) * pixels > 2)
        ++n;
    return n;
}

double gaussian(seededRandom& random)
{
    // The tiny offset keeps the logarithm finite when unit() returns 0. Each call takes two draws,
    // a before b, and gives a value with mean 0 and deviation 1.
    double a = random.unit() + 1e-12, b = random.unit();
    return std::sqrt(-2 * std::log(a)) * std::cos(2 * M_PI * b);
}

} // namespace

// Each pixel's colour comes from noise fields told apart by their offset from the seed. The random
// source serves just the sun's position and the final grain, so changing a noise layer leaves both
// alone.
gifRgbImage paintLandscape(uint32_t width, uint32_t height, uint32_t seed)
{
    gifRgbImage p = blankPicture(width, height, {});
    seededRandom random(seed);
    const double w = width, h = height, size = std::max(w, h);
    const double horizon = 0.52;
    const double sunX = random.range(0.55, 0.8), sunY = random.range(0.14, 0.26);
    const int detail = octavesFor(0.3, size);

    // Ridge heights per column: far hazy range, near darker range.
    std::vector<double> farRidge(width), nearRidge(width), shoreLine(width);
    // All columns are worked out before painting, because the lake looks up ridge heights at
    // columns other than its own. Heights are fractions of the picture measured from the top, so
    // subtracting raises a ridge.
    for (uint32_t x = 0; x < width; ++x) {
        double u = x / w;
        farRidge[x] = horizon - 0.05 - 0.17 * fractalNoise(seed + 1, u * 3.2, 0.5, detail, 0.55);
        // Noise up to 0.3 adds no height, which leaves flat stretches at 0.51 between the hills;
        // noise of 1 would lift the line to 0.51 - 0.22 * 0.7 = 0.356.
        nearRidge[x] =
            horizon - 0.01 - 0.22 * std::max(0.0, fractalNoise(seed + 2, u * 4.0, 1.5, detail, 0.5) - 0.3);
        // The shore lies between 0.66 and 0.72, below the slopes' end at 0.54, so each column has
        // some lake.
        shoreLine[x] = horizon + 0.14 + 0.06 * fractalNoise(seed + 3, u * 4.0, 2.5, detail, 0.5);
    }
    const shade skyTop = {34, 82, 168}, skyLow = {196, 214, 232}, sunLight = {255, 236, 190};
    const shade haze = {150, 165, 190}, farRock = {92, 104, 136}, nearRock = {58, 78, 62};
    const shade grassA = {86, 130, 46}, grassB = {160, 156, 62}, soil = {98, 74, 46}, treeDark = {24, 48, 26};

    auto skyAt = [&](double u, double v) {
        // The power holds the deep blue longer: halfway to the horizon the mix is 0.5^1.6, about
        // 0.33.
        shade s = mix(skyTop, skyLow, std::pow(std::clamp(v / horizon, 0.0, 1.0), 1.6));
        // Distances are measured in units of the longer side, so the sun stays round in a picture
        // that is not square. The disc's limit of 0.0012 below is a squared radius, about 0.035 of
        // that side.
        double dx = (u - sunX) * w / size, dy = (v - sunY) * h / size;
        double d2 = dx * dx + dy * dy;
        s = mix(s, sunLight, std::min(1.0, 0.85 * std::exp(-d2 / 0.012)));
        if (d2 < 0.0012)
            s = mix(s, {255, 250, 235}, 0.9);
        // The larger factor on v squeezes the noise vertically, which draws the clouds out into
        // flat banks. The amount below fades them away towards the horizon.
        double cloud = fractalNoise(seed + 4, u * 3.5, v * 9.0, detail, 0.55);
        double amount = smoothstep(0.52, 0.75, cloud) * (1 - smoothstep(horizon * 0.55, horizon, v));
        // The same field, sampled a little to the right and up. Where the cloud thins in that
        // direction the difference is positive and the colour turns lighter. Both samples need the
        // same seed, or the difference would be unrelated noise.
        double lightSide = fractalNoise(seed + 4, u * 3.5 + 0.02, v * 9.0 - 0.05, detail, 0.55);
        shade cloudColour =
            mix({168, 172, 186}, {250, 248, 244}, std::clamp(0.5 + (cloud - lightSide) * 6, 0.0, 1.0));
        return mix(s, cloudColour, amount);
    };

    for (uint32_t y = 0; y < height; ++y) {
        double v = y / h;
        for (uint32_t x = 0; x < width; ++x) {
            double u = x / w;
            shade s;
            // The bands are tested from the top of the picture down, and each test relies on the
            // ones before it having failed, so their order matters.
            if (v < farRidge[x]) {
                s = skyAt(u, v);
            } else if (v < nearRidge[x]) {
                double rock = fractalNoise(seed + 5, u * 14, v * 20, detail, 0.6);
                // The rock starts 45% haze and gets hazier below its ridge line: 0.1 further down
                // mixes in another 20%.
                s = mix(mix(farRock, haze, 0.45), haze, (v - farRidge[x]) * 2);
                s = scale(s, 0.82 + 0.36 * rock);
            } else if (v < horizon + 0.02) {
                // Wooded slopes: lit from the left by the noise's own gradient, with fine texture.
                double e = 0.004;
                double left = fractalNoise(seed + 6, (u - e) * 22, v * 30, detail, 0.6);
                double right = fractalNoise(seed + 6, (u + e) * 22, v * 30, detail, 0.6);
                // Sampled in pixels rather than in fractions of the picture, so this texture keeps
                // its grain at any picture size.
                double fine = valueNoise(seed + 12, x * 0.7, y * 0.9);
                s = scale(nearRock, 0.75 + std::clamp((left - right) * 9, -0.35, 0.35) + 0.3 * fine +
                                        0.5 * (v - nearRidge[x]));
            } else if (v < shoreLine[x]) {
                // The lake: the sky and ridges mirrored, broken up by ripples.
                double ripple = fractalNoise(seed + 7, u * 40, v * 160, std::min(detail, 5), 0.5) - 0.5;
                // Reflects v about the horizon: 0.62 looks up at 0.42. The ripple's shift grows
                // with the distance from the horizon, so the reflection breaks up more towards the
                // near shore.
                double mv = 2 * horizon - v + ripple * 0.02 * (v - horizon) * 10;
                mv = std::clamp(mv, 0.0, horizon);
                // The ripple can push the column past either edge. The inner maximum must come
                // before the conversion, since a negative double has no valid unsigned value, and
                // the minimum keeps the index inside the ridge arrays.
                uint32_t mx = std::min(width - 1, uint32_t(std::max(0.0, (u + ripple * 0.01) * w)));
                shade mirrored = mv < farRidge[mx] ? skyAt(u, mv) : (mv < nearRidge[mx] ? haze : nearRock);
                s = scale(mix(mirrored, {30, 60, 80}, 0.35 + 0.3 * (v - horizon) / 0.2), 0.9 + ripple * 0.5);
            } else {
                // Fields: two grasses mixed by noise, furrows, soil patches, darker near the bottom.
                double n = fractalNoise(seed + 8, u * 9, v * 14, detail, 0.55);
                double fine = fractalNoise(seed + 9, u * 120, v * 90, std::min(detail, 4), 0.5);
                s = mix(grassA, grassB, smoothstep(0.35, 0.7, n));
                s = mix(s, soil, smoothstep(0.62, 0.8, fractalNoise(seed + 10, u * 6, v * 10, 4)));
                // About 60 furrows cross the width. Adding the grass noise n to the phase bends
                // them, so they don't run as ruled lines.
                double furrow = 0.5 + 0.5 * std::sin((u * 60 + v * 25 + n * 3) * 2 * M_PI);
                double blades = valueNoise(seed + 13, x * 0.9, y * 0.45); // pixel-scale grass
                s = scale(s, (0.7 + 0.3 * fine + 0.22 * blades) * (0.92 + 0.08 * furrow) *
                                 (1.1 - 0.45 * (v - horizon)));
                // Trees along the shore.
                double tree = fractalNoise(seed + 11, u * 30, v * 20, 5, 0.6);
                // The band falls from 1 at the shore to 0 at 0.09 below it, so trees thin out with
                // distance: noise of 0.6 gives a tree while the band is above 0.7.
                double band = 1 - smoothstep(0.0, 0.09, v - shoreLine[x]);
                if (tree * band > 0.42)
                    s = scale(treeDark, 0.7 + 0.8 * fine);
            }
            p.at(x, y) = toColor(s);
        }
    }

    // Vignette and grain, as a camera gives them.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // The squared distance from the centre reaches 0.5 in the corners, where the factor
            // falls to 1 - 0.35 * 0.5 = 0.825.
            double dx = x / w - 0.5, dy = y / h - 0.5;
            double f = 1 - 0.35 * (dx * dx + dy * dy);
            // One grain value is shared by the three channels, so it changes the brightness and
            // not the hue.
            double g = gaussian(random) * 5;
            shade s = toShade(p.at(x, y));
            p.at(x, y) = toColor({s.red * f + g, s.green * f + g, s.blue * f + g});
        }
    return p;
}

namespace {

// A made-up font: 48 glyphs of 5 x 7 dots, fixed by the seed, drawn in 6 x 9 cells.
struct pseudoFont {
    // Dot (column c, row r) is bit r * 5 + c, so a glyph uses the low 35 bits. The constructor and
    // draw() must agree on this.
    uint64_t glyphs[48];

    explicit pseudoFont(uint32_t seed)
    {
        seededRandom random(seed);
        for (uint64_t& g : glyphs) {
            g = 0;
            // Strokes rather than noise: a few vertical and horizontal bars.
            for (int strokes = 2 + random.below(3); strokes > 0; --strokes) {
                if (random.below(2)) {
                    // Starts in rows 0 to 2 and ends in rows 4 to 6, so a vertical bar is at least
                    // three dots long.
                    int column = random.below(5), from = random.below(3), to = 4 + random.below(3);
                    for (int r = from; r <= to; ++r)
                        g |= 1ull << (r * 5 + column);
                } else {
                    // Starts in column 0 or 1 and ends in columns 2 to 4, so a horizontal bar is
                    // at least two dots long. Bars may overlap, since the bits are merged.
                    int row = random.below(7), from = random.below(2), to = 2 + random.below(3);
                    for (int c = from; c <= to; ++c)
                        g |= 1ull << (row * 5 + c);
                }
            }
        }
    }

    // The glyph number must not be negative; numbers past the table wrap round, so a capital
    // numbered 51 shows glyph 3. Dots outside the picture are dropped by fillRect.
    void draw(gifRgbImage& p, int x, int y, int glyph, gifColor colour) const
    {
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 5; ++c)
                if (glyphs[glyph % 48] >> (r * 5 + c) & 1)
                    fillRect(p, x + c, y + r, 1, 1, colour);
    }
};

// A line of words that fits in `width` pixels.
void drawText(gifRgbImage& p, const pseudoFont& font, seededRandom& random, int x, int y, int width,
              gifColor colour)
{
    int at = 0;
    // A new word starts while more than three cells are left, so a width of 18 or less draws
    // nothing. The last word may be cut short. The number of draws depends on the width, so
    // changing a width alters what the shared random source gives to everything drawn later.
    while (at + 6 * 3 < width) {
        int letters = 2 + random.below(8);
        for (int i = 0; i < letters && at + 6 < width; ++i, at += 6) {
            // One draw per statement: the order of the draws must not depend on the compiler.
            int glyph = random.below(26);
            if (i == 0 && random.below(4) == 0)
                glyph += 26; // a capital
            font.draw(p, x + at, y, glyph, colour);
        }
        // One empty cell separates the words.
        at += 6;
    }
}

// The dark edges go on last and so own the top right and bottom left corners. Callers swap light
// and dark to make a box look sunken, as for the status bar.
void bevelBox(gifRgbImage& p, int x, int y, int w, int h, gifColor face, gifColor light, gifColor dark)
{
    fillRect(p, x, y, w, h, face);
    fillRect(p, x, y, w, 1, light);
    fillRect(p, x, y, 1, h, light);
    fillRect(p, x, y + h - 1, w, 1, dark);
    fillRect(p, x + w - 1, y, 1, h, dark);
}

} // namespace

// Paints back to front, each part covering what lies under it. One random source runs through the
// whole picture in drawing order, so a draw added early changes all later text; the font has its
// own source and keeps its glyphs.
gifRgbImage paintDesktop(uint32_t width, uint32_t height, uint32_t seed)
{
    const gifColor desktop = {0, 128, 128}, face = {212, 208, 200}, light = {255, 255, 255},
                   dark = {128, 128, 128}, black = {0, 0, 0}, white = {255, 255, 255}, title = {10, 36, 106},
                   inactive = {128, 128, 128}, link = {0, 0, 200}, grid = {192, 192, 192}, select = {49, 106, 197};
    const gifColor iconColours[6] = {{255, 204, 0}, {204, 0, 0},    {0, 153, 0},
                                     {0, 102, 204}, {153, 51, 153}, {255, 128, 0}};
    gifRgbImage p = blankPicture(width, height, desktop);
    seededRandom random(seed);
    pseudoFont font(seed + 1);
    const int W = int(width), H = int(height);

    // Desktop icons down the left edge.
    for (int i = 0; i * 72 + 80 < H - 40; ++i) {
        gifColor c = iconColours[i % 6];
        fillRect(p, 20, 16 + i * 72, 32, 32, c);
        fillRect(p, 24, 20 + i * 72, 24, 6, white);
        drawText(p, font, random, 8, 54 + i * 72, 56, white);
    }

    // Windows: a text editor, a spreadsheet, a file browser; later ones on top.
    for (int win = 0; win < 3; ++win) {
        // Percentages of the picture, multiplied before dividing so that whole numbers lose
        // little. At 1280 x 800 the last window starts at (716, 272) and measures 512 x 368.
        int x = W * (12 + win * 22) / 100, y = H * (6 + win * 14) / 100;
        int w = W * (48 - win * 4) / 100, h = H * (58 - win * 6) / 100;
        bool active = win == 2;
        bevelBox(p, x, y, w, h, face, light, dark);
        fillRect(p, x + 3, y + 3, w - 6, 18, active ? title : inactive);
        drawText(p, font, random, x + 8, y + 8, w / 3, white);
        for (int b = 0; b < 3; ++b)
            bevelBox(p, x + w - 22 - b * 18, y + 5, 16, 14, face, light, dark);
        int menuY = y + 23;
        for (int m = 0; m < 5; ++m)
            font.draw(p, x + 10 + m * 40, menuY + 3, m + 30, black);
        // The client area starts 39 pixels below the window's top and ends 24 above its bottom,
        // which leaves room for the status bar: a height of 368 gives 305.
        int cx = x + 5, cy = menuY + 16, cw = w - 10, ch = h - (cy - y) - 24;
        fillRect(p, cx, cy, cw, ch, white);
        fillRect(p, cx, cy, cw, 1, dark);
        if (win == 0) {
            // About one line in six is left blank, like the gaps between paragraphs.
            for (int line = 0; line * 12 + 14 < ch; ++line)
                if (random.below(6)) {
                    int indent = random.below(5) == 0 ? 24 : 0;
                    // Takes up to a third off the line for a ragged right edge. The client area
                    // must be at least 3 pixels wide, because below() needs a bound above zero.
                    int shorter = random.below(cw / 3);
                    gifColor ink = random.below(12) ? black : link;
                    drawText(p, font, random, cx + 6 + indent, cy + 4 + line * 12, cw - 40 - shorter, ink);
                }
        } else if (win == 1) {
            for (int gx = cx; gx < cx + cw; gx += 64)
                fillRect(p, gx, cy, 1, ch, grid);
            for (int gy = cy; gy < cy + ch; gy += 16)
                fillRect(p, cx, gy, cw, 1, grid);
            // Drawn over the grid, so the heading row hides the lines beneath it.
            fillRect(p, cx, cy, cw, 16, face);
            // Fills the cell in column 2, row 3. The offset of 1 and the size of 63 x 15 leave the
            // grid lines around it visible, and the numbers drawn afterwards stay on top.
            fillRect(p, cx + 64 * 2 + 1, cy + 16 * 3 + 1, 63, 15, select);
            for (int gy = cy + 20; gy + 12 < cy + ch; gy += 16)
                for (int gx = cx + 4; gx + 60 < cx + cw; gx += 64)
                    for (int d = 0, n = 1 + random.below(6); d < n; ++d)
                        font.draw(p, gx + 52 - d * 6, gy, 36 + random.below(10), black);
        } else {
            for (int iy = cy + 10; iy + 60 < cy + ch; iy += 70)
                for (int ix = cx + 12; ix + 60 < cx + cw; ix += 80) {
                    gifColor c = iconColours[random.below(6)];
                    fillRect(p, ix + 12, iy, 32, 26, c);
                    fillRect(p, ix + 12, iy, 14, 5, dark);
                    drawText(p, font, random, ix, iy + 34, 60, black);
                }
        }
        // Status bar.
        bevelBox(p, x + 3, y + h - 22, w - 6, 18, face, dark, light);
        drawText(p, font, random, x + 8, y + h - 17, w / 2, black);
    }

    // Task bar.
    bevelBox(p, 0, H - 30, W, 30, face, light, dark);
    bevelBox(p, 2, H - 27, 60, 24, face, light, dark);
    font.draw(p, 12, H - 19, 40, black);
    for (int t = 0; t < 3; ++t) {
        // The third button is the light one, matching the third window, which has the active title
        // bar.
        bevelBox(p, 70 + t * 164, H - 27, 160, 24, t == 2 ? light : face, light, dark);
        drawText(p, font, random, 78 + t * 164, H - 19, 120, black);
    }
    bevelBox(p, W - 90, H - 27, 88, 24, face, dark, light);
    // Fixed glyphs, so the clock takes nothing from the random source.
    for (int d = 0; d < 5; ++d)
        font.draw(p, W - 70 + d * 6, H - 19, 36 + d, black);
    return p;
}
