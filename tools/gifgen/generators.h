// The files gifgen writes, one function per file; each returns the bytes of
// a whole GIF stream. Every generator is deterministic.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gifgen/picture.h"

// The demo animations the program shows (under Pellandor/).
std::vector<uint8_t> makeBouncingBall();  // forGif.GIF
std::vector<uint8_t> makeTwinklingStar(); // forGif3.GIF

// Pictures the benchmark set is made of.
gifRgbImage paintLandscape(uint32_t width, uint32_t height, uint32_t seed);
gifRgbImage paintDesktop(uint32_t width, uint32_t height, uint32_t seed);
// A maze carved by a depth-first walk in cells of `cell` pixels, walls 2
// pixels thick: one index per pixel, 0 for the corridors, 1 for the walls.
std::vector<uint8_t> paintMaze(uint32_t width, uint32_t height, uint32_t seed, int cell);

// The benchmark set (under bench/).
// version "GIF87a" gives the same picture as an old still, without the comment.
std::vector<uint8_t> makePhoto(uint32_t width, uint32_t height, uint32_t seed,
                               const std::string& version = "GIF89a");
std::vector<uint8_t> makeFlat(uint32_t width, uint32_t height, uint32_t seed);
std::vector<uint8_t> makeBlackAndWhite(uint32_t width, uint32_t height, uint32_t seed);
std::vector<uint8_t> makeBallsAnimation(uint32_t width, uint32_t height, int frames, uint32_t seed);
// The balls stored as ffmpeg stores frames by default: every frame the whole
// screen, the pixels unchanged since the last frame transparent, disposal 1.
std::vector<uint8_t> makeFullScreenAnimation(uint32_t width, uint32_t height, int frames, uint32_t seed,
                                             bool interlaced);
// A camera panning across a landscape: every frame stored almost whole.
std::vector<uint8_t> makeLandscapePan(uint32_t width, uint32_t height, int frameCount, uint32_t seed);
std::vector<uint8_t> makeCountrysideAnimation(uint32_t width, uint32_t height, int frames, uint32_t seed);
std::vector<uint8_t> makeMazeAnimation(uint32_t width, uint32_t height, int frames, uint32_t seed);
std::vector<uint8_t> makeSprites(uint32_t width, uint32_t height, int frames, uint32_t seed);
// Beyond the classic rules' 128 blocks (under bench/standard/).
std::vector<uint8_t> makeScreenRecording(uint32_t width, uint32_t height, int frames, uint32_t seed);
std::vector<uint8_t> makeDashboard(uint32_t width, uint32_t height, int frames, uint32_t seed);
// Long animations in which most of the screen changes at every frame: a
// page scrolled in a browser, and a dashboard of moving strip charts.
std::vector<uint8_t> makeScrollingRecording(uint32_t width, uint32_t height, int frames, uint32_t seed);
std::vector<uint8_t> makeStripChartDashboard(uint32_t width, uint32_t height, int frames, uint32_t seed);
// A six-digit counter, one frame per value from 0 (at least 176 x 60).
std::vector<uint8_t> makeCounter(uint32_t width, uint32_t height, int frames);
