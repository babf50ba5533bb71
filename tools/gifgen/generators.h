// The files gifgen writes, one function per file; each returns the bytes of
// a whole GIF stream. Every generator is deterministic.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/gifgen/picture.h"

// The demo animations the program shows (under Pellandor/).
std::vector<uint8_t> makeBouncingBall();  // forGif.GIF
std::vector<uint8_t> makeTwinklingStar(); // forGif3.GIF

// Pictures the benchmark set is made of.
gifRgbImage paintLandscape(uint32_t width, uint32_t height, uint32_t seed);
gifRgbImage paintDesktop(uint32_t width, uint32_t height, uint32_t seed);

// The benchmark set (under bench/).
std::vector<uint8_t> makePhoto(uint32_t width, uint32_t height, uint32_t seed);
std::vector<uint8_t> makeFlat(uint32_t width, uint32_t height, uint32_t seed);
std::vector<uint8_t> makeBlackAndWhite(uint32_t width, uint32_t height, uint32_t seed);
std::vector<uint8_t> makeBallsAnimation(uint32_t width, uint32_t height, int frames, uint32_t seed);
std::vector<uint8_t> makeCountrysideAnimation(uint32_t width, uint32_t height, int frames, uint32_t seed);
