// The streams the tests of the C interface, incremental input and seeking
// run over: every foreign fixture, a generated 60-frame animation long
// enough for the reader's saved canvases to matter, mixing every disposal,
// transparency and images of part of the screen, and one with key frames. Each with its whole-buffer
// frames as frameReader gives them.
#pragma once

#include <string>
#include <vector>

#include "pellandor/animation.h"

struct streamCase {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// The generated animation: 24 x 16, 60 frames.
std::vector<std::uint8_t> longAnimation();
// 24 x 16, 40 frames, with the frames a seek may start from a cleared
// canvas: every sixth image covers the canvas opaquely, frame 25 follows an
// image that clears the whole canvas, and the covering images that are no
// such start: transparent (10), put back by disposal 3 (15), data ending
// halfway (20).
std::vector<std::uint8_t> keyFrameAnimation();
std::vector<streamCase> streamCases();
// frameReader's frames of the whole stream, standard rules.
std::vector<pellandor::frame> wholeFrames(const std::vector<std::uint8_t>& bytes);
// Test parameters print as the stream's name.
void PrintTo(const streamCase& c, std::ostream* out);
