// The two demo animations. Both are drawn straight in palette indices over a
// transparent colour that is also the background index, so the window shows
// through them. Frame 0 draws the still parts and is left in place
// (disposal 1); the moving object is drawn in its own small rectangle and
// restored to background after each frame (disposal 2). Frame 0 is a moment
// when the moving object is out of sight, so nothing of it stays behind.
#include <algorithm>
#include <cmath>

#include "tools/gifgen/generators.h"
#include "tools/gifwrite/gifWriter.h"

namespace {

constexpr uint8_t clearIndex = 0; // transparent, and the background index

struct indexCanvas {
    int width, height;
    std::vector<uint8_t> pixels;

    indexCanvas(int w, int h) : width(w), height(h), pixels(size_t(w) * h, clearIndex) { }
    void set(int x, int y, uint8_t v)
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels[size_t(y) * width + x] = v;
    }
};

struct rect {
    int left, top, right, bottom; // right and bottom exclusive
};

// Clipped to the screen; never empty, since an image has at least one pixel.
rect clip(rect r, int width, int height)
{
    rect c = {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width), std::min(r.bottom, height)};
    if (c.right <= c.left || c.bottom <= c.top)
        c = {0, 0, 1, 1};
    return c;
}

std::vector<uint8_t> crop(const indexCanvas& c, rect r)
{
    std::vector<uint8_t> out;
    for (int y = r.top; y < r.bottom; ++y)
        out.insert(out.end(), c.pixels.begin() + size_t(y) * c.width + r.left,
                   c.pixels.begin() + size_t(y) * c.width + r.right);
    return out;
}

void addFrame(gifWriter& w, const indexCanvas& c, rect r, uint8_t disposal, uint16_t delay)
{
    w.graphicControl(
        {.disposalMethod = disposal, .transparencyFlag = 1, .delayTime = delay, .transparentIndex = clearIndex});
    w.image({.left = uint16_t(r.left),
             .top = uint16_t(r.top),
             .width = uint16_t(r.right - r.left),
             .height = uint16_t(r.bottom - r.top)},
            crop(c, r));
}

// Four shades of a colour, darkest first.
void addShades(std::vector<gifColor>& palette, gifColor base)
{
    static const double levels[4] = {0.42, 0.62, 0.82, 1.0};
    for (double f : levels)
        palette.push_back(toColor(scale(toShade(base), f)));
}

// --- forGif: a beach ball rolling in from the left, bouncing twice on a strip
// of grass and leaving on the right.

constexpr int ballWidth = 96, ballHeight = 64, floorTop = 56, ballFrames = 17;
constexpr double ballRadius = 9;

enum ballColors : uint8_t {
    outline = 1,
    segmentBase = 2, // 5 colours x 4 shades
    highlight = 22,
    grassLight = 23,
    grassDark = 24,
    soil = 25,
    soilDark = 26,
    stone = 27
};

std::vector<gifColor> ballPalette()
{
    std::vector<gifColor> p = {{255, 255, 255}, {36, 36, 56}};
    addShades(p, {232, 48, 40});   // red
    addShades(p, {250, 250, 245}); // white
    addShades(p, {40, 96, 230});   // blue
    addShades(p, {250, 208, 40});  // yellow
    addShades(p, {52, 176, 72});   // green
    p.push_back({255, 255, 255});  // highlight
    p.push_back({96, 196, 72});
    p.push_back({60, 150, 56});
    p.push_back({150, 104, 62});
    p.push_back({112, 76, 44});
    p.push_back({170, 170, 160});
    return p;
}

void drawFloor(indexCanvas& c)
{
    seededRandom random(7);
    for (int x = 0; x < c.width; ++x) {
        int tuft = random.below(3);
        for (int y = floorTop; y < c.height; ++y) {
            int depth = y - floorTop;
            uint8_t v;
            if (depth < 1 + tuft % 2)
                v = (x + tuft) % 3 ? grassLight : grassDark;
            else if (depth < 3)
                v = grassDark;
            else
                v = ((x * 7 + y * 3) % 11 == 0) ? stone : (depth % 3 == 0 ? soilDark : soil);
            c.set(x, y, v);
        }
    }
}

// The ball with its centre at (cx, cy), squashed by `squash` (1: round),
// turned by `turn` radians.
rect drawBall(indexCanvas& c, double cx, double cy, double squash, double turn)
{
    static const uint8_t segments[6] = {0, 1, 2, 3, 1, 4}; // red white blue yellow white green
    const double rx = ballRadius / std::sqrt(squash), ry = ballRadius * squash;
    const double lx = -0.45, ly = -0.6, lz = 0.66; // light from the upper left, towards the viewer
    rect r = {int(std::floor(cx - rx)), int(std::floor(cy - ry)), int(std::ceil(cx + rx)),
              int(std::ceil(cy + ry))};
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
            double d2 = u * u + v * v;
            if (d2 > 1)
                continue;
            if (d2 > 0.86) {
                c.set(x, y, outline);
                continue;
            }
            double z = std::sqrt(1 - d2);
            double light = std::max(0.0, u * lx + v * ly + z * lz);
            double half = (light + 1) / 2; // toward the viewer for the highlight
            if (std::pow(std::max(0.0, u * lx * 0.5 + v * ly * 0.5 + z * (lz + 1) * 0.5), 24) > 0.55 &&
                half > 0.8) {
                c.set(x, y, highlight);
                continue;
            }
            uint8_t colour;
            if (d2 < 0.04) {
                colour = 1; // the white cap at the pole
            } else {
                double angle = std::atan2(v, u) + turn;
                int s = int(std::floor(angle / (2 * M_PI / 6)));
                colour = segments[((s % 6) + 6) % 6];
            }
            int level = std::clamp(int((0.25 + 0.75 * light) * 4), 0, 3);
            c.set(x, y, uint8_t(segmentBase + colour * 4 + level));
        }
    return r;
}

// --- forGif3: a golden star that spins while it swells from nothing and
// shrinks away again, with four sparkles that stay in the corners.

// 48 x 48, so that at the program's double size (96 x 96 from (0, 0)) it
// stays above the ball's canvas at (50, 100).
constexpr int starSize = 48, starFrames = 12;
constexpr double starCentreX = 24, starCentreY = 24, starRadius = 18;

enum starColors : uint8_t { starOutline = 1, goldBase = 2, orangeBase = 6, sparkleBlue = 10, sparkleWhite = 11 };

std::vector<gifColor> starPalette()
{
    std::vector<gifColor> p = {{255, 255, 255}, {140, 62, 10}};
    addShades(p, {255, 214, 64}); // gold
    addShades(p, {255, 150, 40}); // orange
    p.push_back({50, 110, 230});  // sparkles
    p.push_back({150, 200, 255});
    return p;
}

void drawSparkle(indexCanvas& c, int cx, int cy, int arm)
{
    for (int i = -arm; i <= arm; ++i) {
        uint8_t v = std::abs(i) <= 1 ? sparkleWhite : sparkleBlue;
        c.set(cx + i, cy, v);
        c.set(cx, cy + i, v);
    }
    c.set(cx - 1, cy - 1, sparkleBlue);
    c.set(cx + 1, cy + 1, sparkleBlue);
    c.set(cx - 1, cy + 1, sparkleBlue);
    c.set(cx + 1, cy - 1, sparkleBlue);
}

// A five-pointed star, each point split into a lit and a shaded facet.
rect drawStar(indexCanvas& c, double radius, double turn)
{
    const double inner = radius * 0.45;
    rect r = {int(std::floor(starCentreX - radius)) - 1, int(std::floor(starCentreY - radius)) - 1,
              int(std::ceil(starCentreX + radius)) + 1, int(std::ceil(starCentreY + radius)) + 1};
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            double dx = x + 0.5 - starCentreX, dy = y + 0.5 - starCentreY;
            double distance = std::sqrt(dx * dx + dy * dy);
            double angle = std::atan2(dy, dx) - turn + M_PI / 2;
            double sector = 2 * M_PI / 5;
            double a = std::fmod(std::fmod(angle, sector) + sector, sector); // 0..sector, point at sector/2
            // In the frame of the nearest point: its tip on the x axis, the valley beside it.
            double off = std::abs(a - sector / 2);
            double px = distance * std::cos(off), py = distance * std::sin(off);
            double vx = inner * std::cos(sector / 2), vy = inner * std::sin(sector / 2);
            double side = (vx - radius) * py - vy * (px - radius); // > 0 on the centre side of tip-valley
            double edgeLength = std::sqrt((vx - radius) * (vx - radius) + vy * vy);
            double outside = -side / edgeLength; // signed distance beyond the edge, in pixels
            if (outside > 0)
                continue;
            double edge = radius; // for the shading below
            bool lit = a < sector / 2;
            if (outside > -1.2) {
                c.set(x, y, starOutline);
                continue;
            }
            double depth = 1 - distance / std::max(edge, 1.0); // brighter towards the middle
            int level = std::clamp(int(depth * 3.2) + (lit ? 1 : 0), 0, 3);
            c.set(x, y, uint8_t((lit ? goldBase : orangeBase) + level));
        }
    return r;
}

} // namespace

std::vector<uint8_t> makeBouncingBall()
{
    gifWriter w;
    w.header();
    w.screen(
        {.width = ballWidth, .height = ballHeight, .globalTable = ballPalette(), .backgroundIndex = clearIndex});
    w.loopForever();
    w.comment("A beach ball bouncing on grass");

    indexCanvas still(ballWidth, ballHeight);
    drawFloor(still);
    addFrame(w, still, {0, floorTop, ballWidth, ballHeight}, 1, 8);

    for (int k = 1; k < ballFrames; ++k) {
        double u = double(k) / ballFrames;
        double cx = -ballRadius - 2 + u * (ballWidth + 2 * ballRadius + 4);
        double lift = std::abs(std::cos(M_PI * 2 * u)); // bounces at u = 1/4 and 3/4
        bool impact = lift < 0.2;
        double squash = impact ? 0.8 : 1.0;
        double ry = ballRadius * squash;
        double cy = floorTop - ry - lift * 34;
        indexCanvas c(ballWidth, ballHeight);
        rect r = clip(drawBall(c, cx, cy, squash, cx / ballRadius), ballWidth, floorTop);
        addFrame(w, c, r, 2, impact ? 10 : 8);
    }
    w.trailer();
    return w.bytes;
}

std::vector<uint8_t> makeTwinklingStar()
{
    gifWriter w;
    w.header();
    w.screen({.width = starSize, .height = starSize, .globalTable = starPalette(), .backgroundIndex = clearIndex});
    w.loopForever();
    w.comment("A spinning star");

    indexCanvas still(starSize, starSize);
    drawSparkle(still, 4, 4, 3);
    drawSparkle(still, 44, 4, 2);
    drawSparkle(still, 4, 43, 2);
    drawSparkle(still, 43, 44, 3);
    addFrame(w, still, {0, 0, starSize, starSize}, 1, 10);

    for (int k = 1; k < starFrames; ++k) {
        double u = double(k) / starFrames;
        double radius = starRadius * std::sin(M_PI * u);
        indexCanvas c(starSize, starSize);
        rect r = clip(drawStar(c, std::max(radius, 2.0), u * 2 * M_PI * 0.8), starSize, starSize);
        addFrame(w, c, r, 2, 10);
    }
    w.trailer();
    return w.bytes;
}
