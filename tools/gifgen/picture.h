// Drawing helpers for the generators: a seeded random source, smooth value
// noise, and a few shapes painted into a true-colour picture. Everything is
// deterministic so the generated files come out the same on every run.
#pragma once

#include <cstdint>

#include "tools/gifwrite/gifQuantizer.h"

// splitmix64: small, fast, and the same on every platform.
struct seededRandom {
    uint64_t state;

    explicit seededRandom(uint64_t seed) : state(seed) { }
    uint64_t next();
    double unit(); // [0, 1)
    double range(double low, double high);
    int below(int bound); // [0, bound)
};

// Smooth noise in [0, 1] from a seeded lattice; fractal sums of octaves.
double valueNoise(uint32_t seed, double x, double y);
double fractalNoise(uint32_t seed, double x, double y, int octaves, double persistence = 0.5);

// Colours as floating point in 0..255 for shading, rounded when stored.
struct shade {
    double red, green, blue;
};
shade mix(const shade& a, const shade& b, double t);
shade scale(const shade& a, double f);
gifColor toColor(const shade& s);
shade toShade(const gifColor& c);

gifRgbImage blankPicture(uint32_t width, uint32_t height, gifColor fill);
void fillRect(gifRgbImage& picture, int left, int top, int width, int height, gifColor color);
