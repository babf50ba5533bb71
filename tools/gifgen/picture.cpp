// Random source, value noise and shape painting for the generators.
#include "tools/gifgen/picture.h"

#include <algorithm>
#include <cmath>

// The state itself is a plain counter. The mixing works on a copy, so a weak seed such as 0 still
// gives well-spread values.
uint64_t seededRandom::next()
{
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The top 53 bits fit a double exactly, so the largest result stays just below 1.
double seededRandom::unit() { return double(next() >> 11) / double(1ull << 53); }

double seededRandom::range(double low, double high) { return low + (high - low) * unit(); }

// The bound must be above zero, since zero would divide by zero.
int seededRandom::below(int bound) { return int(next() % uint64_t(bound)); }

namespace {

// Hashes a grid point to a value from 0 to 1, both ends included. Negative coordinates wrap to
// unsigned, which is well defined.
double lattice(uint32_t seed, int32_t x, int32_t y)
{
    uint32_t h = seed * 0x27D4EB2Du ^ uint32_t(x) * 0x85EBCA6Bu ^ uint32_t(y) * 0xC2B2AE35u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return double(h & 0xFFFFFF) / double(0xFFFFFF);
}

double smooth(double t) { return t * t * (3 - 2 * t); }

} // namespace

double valueNoise(uint32_t seed, double x, double y)
{
    // Floor, not truncation: x = -0.25 lies in cell -1 at 0.75, so the noise runs on smoothly
    // across zero.
    double fx = std::floor(x), fy = std::floor(y);
    int32_t ix = int32_t(fx), iy = int32_t(fy);
    double tx = smooth(x - fx), ty = smooth(y - fy);
    double a = lattice(seed, ix, iy), b = lattice(seed, ix + 1, iy);
    double c = lattice(seed, ix, iy + 1), d = lattice(seed, ix + 1, iy + 1);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

double fractalNoise(uint32_t seed, double x, double y, int octaves, double persistence)
{
    double sum = 0, amplitude = 1, total = 0, frequency = 1;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * valueNoise(seed + uint32_t(i) * 1013u, x * frequency, y * frequency);
        total += amplitude;
        amplitude *= persistence;
        frequency *= 2;
    }
    // Dividing by the summed amplitudes keeps the result in 0..1. At least one octave is needed,
    // or this is 0 / 0.
    return sum / total;
}

shade mix(const shade& a, const shade& b, double t)
{
    return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t};
}

shade scale(const shade& a, double f) { return {a.red * f, a.green * f, a.blue * f}; }

gifColor toColor(const shade& s)
{
    // Clamped before narrowing, because 256 would wrap to 0 as a byte.
    auto clamp = [](double v) { return uint8_t(std::clamp(std::lround(v), 0l, 255l)); };
    return {clamp(s.red), clamp(s.green), clamp(s.blue)};
}

shade toShade(const gifColor& c) { return {double(c.red), double(c.green), double(c.blue)}; }

gifRgbImage blankPicture(uint32_t width, uint32_t height, gifColor fill)
{
    gifRgbImage picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(size_t(width) * height, fill);
    return picture;
}

void fillRect(gifRgbImage& picture, int left, int top, int width, int height, gifColor color)
{
    // Clipped to the picture, so shapes may hang over an edge: left -4 and width 10 paints columns
    // 0 to 5. A rectangle wholly outside leaves both loops empty.
    int x0 = std::max(left, 0), y0 = std::max(top, 0);
    int x1 = std::min(left + width, int(picture.width)), y1 = std::min(top + height, int(picture.height));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            picture.at(uint32_t(x), uint32_t(y)) = color;
}
