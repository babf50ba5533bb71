// The benchmark set: still pictures of the kinds decoders meet (dithered
// photographs, flat screen captures, one-bit drawings) and two animations
// stored the way optimising encoders store them: a full first frame, then
// only the rectangle that changed, with unchanged pixels transparent.
#include <algorithm>
#include <cmath>
#include <map>

#include "tools/gifgen/generators.h"
#include "tools/gifgen/indexCanvas.h"
#include "tools/gifwrite/gifWriter.h"

namespace {

// One image under a global table. A GIF87a stream has no extensions, so
// `note` goes in a comment only under GIF89a.
std::vector<uint8_t> singleImage(uint32_t width, uint32_t height, const std::vector<gifColor>& palette,
                                 const std::vector<uint8_t>& indices, const std::string& note,
                                 const std::string& version = "GIF89a")
{
    gifWriter w;
    w.header(version);
    // GIF holds sizes in 16 bits, and the casts drop anything above, so width and height must not
    // exceed 65535.
    w.screen({.width = uint16_t(width), .height = uint16_t(height), .globalTable = palette});
    if (version == "GIF89a")
        w.comment(note);
    // GIF's LZW starts at a code size of at least 2, even for a palette of two colours, hence the
    // max.
    w.image({.width = uint16_t(width), .height = uint16_t(height)}, indices,
            {.lzw = {.minimumCodeSize = std::max(2, gifSizeCodeFor(palette.size()) + 1)}});
    w.trailer();
    return w.bytes;
}

// --- Animations.

constexpr uint8_t transparentIndex = 255;

// How an animation's frames after the first are stored: as optimising
// encoders store them, only the rectangle that changed; or as ffmpeg does by
// default, every frame the whole screen with the unchanged pixels
// transparent, optionally interlaced.
struct frameStorage {
    bool fullScreen = false;
    bool interlaced = false;
};

// Frames share one palette of 255 colours (index 255 is transparent); ordered
// dithering keeps still areas identical from frame to frame.
std::vector<uint8_t> encodeAnimation(const std::vector<gifRgbImage>& frames, uint16_t delay, int keyframeEvery,
                                     frameStorage storage = {})
{
    // The size is taken from the first frame, so `frames` must not be empty and the others must
    // have the same size.
    const uint32_t width = frames[0].width, height = frames[0].height;
    std::vector<const gifRgbImage*> samples;
    // Spreads the samples over the animation: 40 frames give a step of 6 and samples 0, 6, up to
    // 36. With fewer than 6 frames the quotient is 0, and the max stops the loop from standing
    // still.
    for (size_t i = 0; i < frames.size(); i += std::max<size_t>(1, frames.size() / 6))
        samples.push_back(&frames[i]);
    std::vector<gifColor> palette = gifMedianCutPalette(samples, 255);
    // The table is filled up to 256 entries, so that index 255 exists in it for transparency and
    // the code size of 8 bits used below matches.
    palette.resize(256, gifColor{255, 0, 255});

    gifWriter w;
    w.header();
    w.screen({.width = uint16_t(width), .height = uint16_t(height), .globalTable = palette});
    w.loopForever();
    // The full indices of the frame before. It is empty only for frame 0, which is always a
    // keyframe and so never compared.
    std::vector<uint8_t> shown;
    for (size_t f = 0; f < frames.size(); ++f) {
        std::vector<uint8_t> indices = gifMapToPalette(frames[f], palette, gifDither::ordered);
        // With keyframeEvery 10, frames 0, 10 and 20 are stored whole; with 0, only frame 0 is.
        bool keyframe = f == 0 || (keyframeEvery > 0 && f % size_t(keyframeEvery) == 0);
        if (keyframe) {
            // Disposal 1 leaves the frame on the screen, which the later partial frames build on.
            w.graphicControl({.disposalMethod = 1, .delayTime = delay});
            w.image({.width = uint16_t(width), .height = uint16_t(height), .interlaceFlag = storage.interlaced},
                    indices, {.lzw = {.minimumCodeSize = 8}});
        } else {
            const changedRect r =
                storage.fullScreen ? changedRect{0, 0, width, height} : findChanges(shown, indices, width, height);
            std::vector<uint8_t> part = changedPixels(shown, indices, width, r, transparentIndex);
            w.graphicControl({.disposalMethod = 1,
                              .transparencyFlag = 1,
                              .delayTime = delay,
                              .transparentIndex = transparentIndex});
            // right and bottom lie just past the rectangle, so plain differences give its size.
            w.image({.left = uint16_t(r.left),
                     .top = uint16_t(r.top),
                     .width = uint16_t(r.right - r.left),
                     .height = uint16_t(r.bottom - r.top),
                     .interlaceFlag = storage.interlaced},
                    part, {.lzw = {.minimumCodeSize = 8}});
        }
        // The whole frame is kept, not `part`, whose transparent pixels would spoil the next
        // comparison. The move must come after the last use of `indices`.
        shown = std::move(indices);
    }
    w.trailer();
    return w.bytes;
}

// A shaded sphere lit from the upper left.
void paintBall(gifRgbImage& p, double cx, double cy, double radius, shade colour)
{
    // The box is cut to the picture, so p.at stays in range. A ball wholly outside gives an end
    // below its start, and nothing is drawn: cx -120 with radius 13 gives x from 0 to -106.
    int x0 = std::max(0, int(cx - radius)), x1 = std::min(int(p.width) - 1, int(cx + radius) + 1);
    int y0 = std::max(0, int(cy - radius)), y1 = std::min(int(p.height) - 1, int(cy + radius) + 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // The pixel's centre in units of the radius, so that d2 above 1 lies outside the disc.
            double u = (x + 0.5 - cx) / radius, v = (y + 0.5 - cy) / radius, d2 = u * u + v * v;
            if (d2 > 1)
                continue;
            // The height of the sphere's surface here, which makes (u, v, z) its unit normal.
            double z = std::sqrt(1 - d2);
            // The dot product of the normal with the light's direction. u and v count negatively
            // because the light comes from the left and from above, and y grows downwards. The max
            // leaves the far side unlit.
            double light = std::max(0.0, -0.45 * u - 0.55 * v + 0.7 * z);
            // The high power keeps the highlight small: 0.9 to the 40th is only about 0.015.
            double specular = std::pow(std::max(0.0, -0.22 * u - 0.28 * v + 0.93 * z), 40);
            shade s = scale(colour, 0.25 + 0.8 * light);
            p.at(uint32_t(x), uint32_t(y)) = toColor(mix(s, {255, 255, 255}, specular));
        }
}

} // namespace

std::vector<uint8_t> makePhoto(uint32_t width, uint32_t height, uint32_t seed, const std::string& version)
{
    gifIndexedImage q = gifQuantize(paintLandscape(width, height, seed), 256, gifDither::floydSteinberg);
    return singleImage(width, height, q.palette, q.indices, "Procedural landscape, 256 colours, dithered",
                       version);
}

std::vector<uint8_t> makeFlat(uint32_t width, uint32_t height, uint32_t seed)
{
    gifRgbImage picture = paintDesktop(width, height, seed);
    // From packed colour to palette index. Colours join the palette in the order they first
    // appear, so the picture is stored exactly, without quantising.
    std::map<uint32_t, uint8_t> known;
    std::vector<gifColor> palette;
    std::vector<uint8_t> indices;
    indices.reserve(picture.pixels.size());
    for (const gifColor& c : picture.pixels) {
        uint32_t key = uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
        auto found = known.find(key);
        if (found == known.end()) {
            // The new index is the palette's size before the colour is added, so this line must
            // precede the push_back. It is held in 8 bits, so the picture may have at most 256
            // colours.
            found = known.emplace(key, uint8_t(palette.size())).first;
            palette.push_back(c);
        }
        indices.push_back(found->second);
    }
    return singleImage(width, height, palette, indices, "Screen capture of a made-up desktop");
}

std::vector<uint8_t> paintMaze(uint32_t width, uint32_t height, uint32_t seed, int cell)
{
    // A border of 2 pixels is taken off first: width 320 with cells of 6 gives 318 / 6 = 53
    // columns. At least one column and one row are needed, as cell 0 is opened without a test.
    const int columns = int(width - 2) / cell, rows = int(height - 2) / cell;
    std::vector<uint8_t> pixels(size_t(width) * height, 1); // 1 = black
    std::vector<bool> seen(size_t(columns) * rows, false);
    seededRandom random(seed);
    // Writes without a bounds check. The callers stay inside, as the last room ends at columns *
    // cell, which is at most width - 2.
    auto open = [&](int x, int y, int w, int h) {
        for (int yy = y; yy < y + h; ++yy)
            for (int xx = x; xx < x + w; ++xx)
                pixels[size_t(yy) * width + xx] = 0;
    };
    // A depth-first walk with its own stack, so a large maze does not deepen the call stack.
    std::vector<std::pair<int, int>> stack = {{0, 0}};
    seen[0] = true;
    open(2, 2, cell - 2, cell - 2);
    while (!stack.empty()) {
        // Copied out of the stack, not referenced, because the push_back below may move its
        // storage.
        auto [cx, cy] = stack.back();
        int options[4], n = 0;
        static const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
        for (int d = 0; d < 4; ++d) {
            int nx = cx + dx[d], ny = cy + dy[d];
            if (nx >= 0 && ny >= 0 && nx < columns && ny < rows && !seen[size_t(ny) * columns + nx])
                options[n++] = d;
        }
        // A dead end: step back to the cell before. The walk ends once the start itself is popped,
        // with every cell visited.
        if (!n) {
            stack.pop_back();
            continue;
        }
        int d = options[random.below(n)];
        int nx = cx + dx[d], ny = cy + dy[d];
        // Marked on entry, so each cell is entered once and exactly one path joins any two cells.
        seen[size_t(ny) * columns + nx] = true;
        // Opens both rooms and the wall between them in one rectangle: from cell 0 to cell 1 at
        // size 6, x starts at 2 and is 2 * 6 - 2 = 10 wide, taking in the wall at 6 and 7.
        open(2 + std::min(cx, nx) * cell, 2 + std::min(cy, ny) * cell, (std::abs(nx - cx) + 1) * cell - 2,
             (std::abs(ny - cy) + 1) * cell - 2);
        stack.push_back({nx, ny});
    }
    return pixels;
}

std::vector<uint8_t> makeBlackAndWhite(uint32_t width, uint32_t height, uint32_t seed)
{
    // Corridors 4 pixels wide.
    return singleImage(width, height, {{255, 255, 255}, {0, 0, 0}}, paintMaze(width, height, seed, 6),
                       "A maze, one bit per pixel");
}

namespace {

// Four shaded balls bouncing over a landscape.
std::vector<gifRgbImage> ballsFrames(uint32_t width, uint32_t height, int frameCount, uint32_t seed)
{
    const gifRgbImage backdrop = paintLandscape(width, height, seed);
    seededRandom random(seed + 100);
    struct ball {
        double x, y, dx, dy, radius;
        shade colour;
    };
    std::vector<ball> balls;
    const shade colours[4] = {{220, 40, 40}, {40, 90, 220}, {240, 200, 40}, {60, 180, 80}};
    for (int i = 0; i < 4; ++i) {
        // Sizes follow the width: 10 to 22 pixels at 320, twice that at 640.
        double r = random.range(10, 22) * width / 320;
        // Braces evaluate their items from left to right, so the random draws come in a fixed
        // order. Ordinary call arguments would not promise that, and the same seed could then give
        // other pictures.
        balls.push_back({random.range(r, width - r), random.range(r, height - r), random.range(-7, 7),
                         random.range(-6, 6), r, colours[i]});
    }
    std::vector<gifRgbImage> frames;
    for (int f = 0; f < frameCount; ++f) {
        gifRgbImage p = backdrop;
        for (ball& b : balls) {
            // Painted before it moves, so frame 0 shows the starting places; later balls cover
            // earlier ones.
            paintBall(p, b.x, b.y, b.radius, b.colour);
            b.x += b.dx;
            b.y += b.dy;
            b.dy += 0.6; // gravity
            // The speed across never changes in size, so after the turn the next step undoes the
            // overshoot.
            if (b.x < b.radius || b.x > width - b.radius)
                b.dx = -b.dx;
            // The ball is put back on the ground line and loses a twentieth of its speed: 10 down
            // becomes 9.5 up. There is no such test at the top, where paintBall cuts off what
            // leaves the picture.
            if (b.y > height - b.radius) {
                b.y = height - b.radius;
                b.dy = -b.dy * 0.95;
            }
        }
        frames.push_back(std::move(p));
    }
    return frames;
}

} // namespace

std::vector<uint8_t> makeBallsAnimation(uint32_t width, uint32_t height, int frameCount, uint32_t seed)
{
    return encodeAnimation(ballsFrames(width, height, frameCount, seed), 6, 0);
}

std::vector<uint8_t> makeFullScreenAnimation(uint32_t width, uint32_t height, int frameCount, uint32_t seed,
                                             bool interlaced)
{
    return encodeAnimation(ballsFrames(width, height, frameCount, seed), 4, 0, {true, interlaced});
}

// A camera panning across a landscape, 8 pixels a frame: under one ordered
// dither every pixel changes, so each frame after the first is stored
// almost whole.
std::vector<uint8_t> makeLandscapePan(uint32_t width, uint32_t height, int frameCount, uint32_t seed)
{
    const uint32_t step = 8;
    // One step wider per frame, so that the last view, starting at step * (frameCount - 1), still
    // lies inside.
    const gifRgbImage land = paintLandscape(width + step * uint32_t(frameCount), height, seed);
    std::vector<gifRgbImage> frames;
    for (int f = 0; f < frameCount; ++f) {
        gifRgbImage view = blankPicture(width, height, {0, 0, 0});
        // Copied row by row, because the rows of `land` are longer than those of `view`.
        for (uint32_t y = 0; y < height; ++y)
            std::copy_n(&land.at(step * uint32_t(f), y), width, &view.at(0, y));
        frames.push_back(std::move(view));
    }
    return encodeAnimation(frames, 4, 0);
}

std::vector<uint8_t> makeCountrysideAnimation(uint32_t width, uint32_t height, int frameCount, uint32_t seed)
{
    const gifRgbImage backdrop = paintLandscape(width, height, seed);
    seededRandom random(seed + 200);
    std::vector<std::pair<double, double>> birds;
    // Many birds may start left of the picture, at negative x, and fly in later.
    for (int i = 0; i < 9; ++i)
        birds.push_back({random.range(-0.3, 0.2) * width, random.range(0.08, 0.3) * height});
    std::vector<gifRgbImage> frames;
    for (int f = 0; f < frameCount; ++f) {
        gifRgbImage p = backdrop;
        // A flock of birds crossing the sky, wings up and down.
        for (size_t i = 0; i < birds.size(); ++i) {
            double bx = birds[i].first + f * width / 40.0, by = birds[i].second + 4 * std::sin(f * 0.7 + i);
            // y grows downwards, so 3 puts the wing tips 3 pixels below the body and -2 puts them
            // 2 above. Adding i makes neighbouring birds beat in opposite phase.
            double wing = (f + i) % 2 ? 3 : -2;
            for (int s = -6; s <= 6; ++s) {
                int x = int(bx + s), y = int(by + std::abs(s) * wing / 6.0);
                // The last column and row are left out because the square is 2 pixels wide and
                // high.
                if (x >= 0 && y >= 0 && x < int(width) - 1 && y < int(height) - 1)
                    fillRect(p, x, y, 2, 2, {30, 30, 36});
            }
        }
        // A red cart on the fields, wheels turning.
        double cx = -120 + f * (width + 240.0) / frameCount, cy = height * 0.86;
        // The cart, 110 wide, starts at -120, wholly out of sight, and would reach width + 120 at
        // f = frameCount, one step after the last frame, so the loop restarts while it is hidden.
        fillRect(p, int(cx), int(cy - 36), 110, 30, {180, 40, 30});
        fillRect(p, int(cx) + 6, int(cy - 32), 98, 6, {220, 90, 70});
        fillRect(p, int(cx) + 70, int(cy - 62), 36, 28, {70, 60, 50});
        for (int wheel = 0; wheel < 2; ++wheel) {
            double wx = cx + 22 + wheel * 66, wy = cy;
            paintBall(p, wx, wy, 13, {50, 50, 50});
            for (int spoke = 0; spoke < 3; ++spoke) {
                // Each spoke is a full diameter, as t runs from -10 to 10, so three of them 60
                // degrees apart look like six.
                double a = f * 0.9 + spoke * M_PI / 3;
                for (int t = -10; t <= 10; ++t)
                    fillRect(p, int(wx + t * std::cos(a)), int(wy + t * std::sin(a)), 1, 1, {200, 200, 190});
            }
        }
        // A balloon bobbing in the sky.
        paintBall(p, width * 0.2, height * (0.12 + 0.02 * std::sin(f * 0.4)), 10, {255, 230, 150});
        frames.push_back(std::move(p));
    }
    // Unlike the other animations here, this one stores a whole frame every 10 frames.
    return encodeAnimation(frames, 8, 10);
}
