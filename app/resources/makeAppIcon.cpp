// Build-time generator of the program's icon file: a blue badge crossed by
// a strip of film whose three frames show a ball bouncing from frame to
// frame. Writes one .ico holding the eight images the resource script names,
// in its order, each a DIB with its colour (XOR) bits and its AND mask.
//
//   makeAppIcon OUTPUT.ico
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "tools/fileOutput/folderWriter.h"

namespace {

struct colour {
    double r = 0, g = 0, b = 0, a = 0; // premultiplied, 0..1
};

bool inRoundedBox(double x, double y, double left, double top, double right, double bottom, double radius)
{
    if (x < left || x > right || y < top || y > bottom)
        return false;
    double cx = std::clamp(x, left + radius, right - radius);
    double cy = std::clamp(y, top + radius, bottom - radius);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

bool inBox(double x, double y, double left, double top, double right, double bottom)
{
    return x >= left && x < right && y >= top && y < bottom;
}

struct rgb {
    uint8_t r, g, b;
};

// The picture's flat colours.
const rgb badgeEdgeColour{28, 58, 118};
const rgb badgeColour{70, 125, 200};
const rgb filmColour{34, 34, 40};
const rgb holeColour{236, 236, 236};
const rgb frameColour{252, 240, 196};
const rgb ballColour{236, 112, 28};

colour opaque(rgb c) { return {c.r / 255.0, c.g / 255.0, c.b / 255.0, 1.0}; }

// The picture at one point of the unit square (x right, y down). Small
// icons get fewer, larger sprocket holes so that they still show.
colour picture(double x, double y, int size)
{
    colour c;
    if (!inRoundedBox(x, y, 0.02, 0.02, 0.98, 0.98, 0.22))
        return c;
    c = opaque(badgeEdgeColour);
    if (inRoundedBox(x, y, 0.08, 0.08, 0.92, 0.92, 0.17))
        c = opaque(badgeColour);
    if (!inBox(x, y, 0.0, 0.24, 1.0, 0.76))
        return c;

    c = opaque(filmColour);
    int holes = size >= 32 ? 7 : 4;
    double pitch = 0.945 / holes, holeWidth = pitch * 0.52;
    for (int i = 0; i < holes; ++i) {
        double left = 0.05 + i * pitch + (pitch - holeWidth) / 2 - 0.0325;
        if (inBox(x, y, left, 0.28, left + holeWidth, 0.34) || inBox(x, y, left, 0.66, left + holeWidth, 0.72)) {
            return opaque(holeColour);
        }
    }
    for (int i = 0; i < 3; ++i) {
        double left = 0.09 + i * 0.285;
        if (!inBox(x, y, left, 0.38, left + 0.25, 0.62))
            continue;
        // The ball rises from the bottom-left frame to the top of the last.
        double bx = left + 0.125, by = 0.565 - i * 0.06, radius = 0.065;
        if ((x - bx) * (x - bx) + (y - by) * (y - by) <= radius * radius)
            return opaque(ballColour);
        return opaque(frameColour);
    }
    return c;
}

// The picture rendered at size x size with 4x4 samples per pixel, top row
// first.
std::vector<colour> render(int size)
{
    const int samples = 4;
    std::vector<colour> pixels(size_t(size) * size);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            colour sum;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    colour s =
                        picture((px + (sx + 0.5) / samples) / size, (py + (sy + 0.5) / samples) / size, size);
                    sum = {sum.r + s.r, sum.g + s.g, sum.b + s.b, sum.a + s.a};
                }
            }
            double n = samples * samples;
            pixels[size_t(py) * size + px] = {sum.r / n, sum.g / n, sum.b / n, sum.a / n};
        }
    }
    return pixels;
}

rgb blend(rgb a, rgb b)
{
    return {uint8_t((a.r + b.r + 1) / 2), uint8_t((a.g + b.g + 1) / 2), uint8_t((a.b + b.b + 1) / 2)};
}

// 16 colours: black for the masked pixels, the picture's six colours and
// the halfway shades of the edges where two of them meet.
std::vector<rgb> palette4()
{
    return {{0, 0, 0},
            badgeEdgeColour,
            badgeColour,
            filmColour,
            holeColour,
            frameColour,
            ballColour,
            blend(badgeEdgeColour, badgeColour),
            blend(badgeEdgeColour, filmColour),
            blend(badgeColour, filmColour),
            blend(filmColour, holeColour),
            blend(filmColour, frameColour),
            blend(frameColour, ballColour),
            blend(badgeEdgeColour, {255, 255, 255}),
            blend(badgeColour, blend(badgeColour, filmColour)),
            blend(holeColour, blend(filmColour, holeColour))};
}

// 256 colours: the 16 above, a 6x6x6 cube and a ramp of 24 greys.
std::vector<rgb> palette8()
{
    std::vector<rgb> p = palette4();
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p.push_back({uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51)});
    for (int i = 0; i < 24; ++i) {
        uint8_t v = uint8_t(8 + i * 10);
        p.push_back({v, v, v});
    }
    return p;
}

int nearest(const std::vector<rgb>& palette, rgb c)
{
    int best = 0;
    long bestDistance = -1;
    for (size_t i = 0; i < palette.size(); ++i) {
        long dr = long(palette[i].r) - c.r, dg = long(palette[i].g) - c.g, db = long(palette[i].b) - c.b;
        long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (bestDistance < 0 || d < bestDistance)
            best = int(i), bestDistance = d;
    }
    return best;
}

uint8_t channel(double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

// Straight (not premultiplied) colour of a pixel, black where it is empty.
rgb straight(colour c)
{
    if (c.a <= 0.0)
        return {0, 0, 0};
    return {channel(c.r / c.a), channel(c.g / c.a), channel(c.b / c.a)};
}

void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// One icon image: BITMAPINFOHEADER (height doubled for the two masks), the
// palette, the colour rows and the AND-mask rows, both bottom row first and
// each row padded to 4 bytes. A mask bit of 1 marks a transparent pixel.
std::vector<uint8_t> iconImage(int size, int bits)
{
    std::vector<colour> pixels = render(size);
    std::vector<rgb> palette;
    if (bits == 4)
        palette = palette4();
    if (bits == 8)
        palette = palette8();
    size_t colourStride = size_t((size * bits + 31) / 32) * 4;
    size_t maskStride = size_t((size + 31) / 32) * 4;

    std::vector<uint8_t> out;
    put32(out, 40);
    put32(out, uint32_t(size));
    put32(out, uint32_t(size * 2));
    put16(out, 1);
    put16(out, uint16_t(bits));
    put32(out, 0); // BI_RGB
    put32(out, uint32_t((colourStride + maskStride) * size));
    put32(out, 0);
    put32(out, 0);
    put32(out, 0); // all palette entries used
    put32(out, 0);
    if (!palette.empty()) {
        size_t entries = size_t(1) << bits;
        for (size_t i = 0; i < entries; ++i) {
            rgb c = i < palette.size() ? palette[i] : rgb{0, 0, 0};
            out.insert(out.end(), {c.b, c.g, c.r, 0});
        }
    }
    for (int row = size - 1; row >= 0; --row) {
        std::vector<uint8_t> line(colourStride, 0);
        for (int x = 0; x < size; ++x) {
            colour p = pixels[size_t(row) * size + x];
            bool shown = p.a >= 0.5;
            if (bits == 32) {
                line[size_t(x) * 4 + 0] = channel(p.b);
                line[size_t(x) * 4 + 1] = channel(p.g);
                line[size_t(x) * 4 + 2] = channel(p.r);
                line[size_t(x) * 4 + 3] = channel(p.a);
                continue;
            }
            int index = shown ? nearest(palette, straight(p)) : 0;
            if (bits == 8)
                line[size_t(x)] = uint8_t(index);
            else
                line[size_t(x) / 2] |= uint8_t(x % 2 == 0 ? index << 4 : index);
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    for (int row = size - 1; row >= 0; --row) {
        std::vector<uint8_t> line(maskStride, 0);
        for (int x = 0; x < size; ++x) {
            if (pixels[size_t(row) * size + x].a < 0.5)
                line[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeAppIcon OUTPUT.ico\n");
        return 2;
    }
    struct format {
        int size, bits;
    };
    const std::array<format, 8> formats = {
        {{32, 4}, {16, 4}, {48, 8}, {32, 8}, {16, 8}, {48, 32}, {32, 32}, {16, 32}}};

    std::vector<std::vector<uint8_t>> images;
    for (const format& f : formats)
        images.push_back(iconImage(f.size, f.bits));

    // ICONDIR, then one 16-byte ICONDIRENTRY per image, then the images.
    std::vector<uint8_t> file;
    put16(file, 0);
    put16(file, 1);
    put16(file, uint16_t(formats.size()));
    uint32_t offset = uint32_t(6 + 16 * formats.size());
    for (size_t i = 0; i < formats.size(); ++i) {
        file.push_back(uint8_t(formats[i].size));
        file.push_back(uint8_t(formats[i].size));
        file.push_back(uint8_t(formats[i].bits == 4 ? 16 : 0));
        file.push_back(0);
        put16(file, 1);
        put16(file, uint16_t(formats[i].bits));
        put32(file, uint32_t(images[i].size()));
        put32(file, offset);
        offset += uint32_t(images[i].size());
    }
    for (const auto& image : images)
        file.insert(file.end(), image.begin(), image.end());

    // Made new and renamed into place, like every file the tools write.
    fileOutcome written = writeWholeFile(argv[1], file.data(), file.size());
    if (!written.ok()) {
        std::fprintf(stderr, "makeAppIcon: %s: %s\n", argv[1], written.message().c_str());
        return 1;
    }
    return 0;
}
