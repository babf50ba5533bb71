// The hostile streams, each made small by our own writer: streams that would
// cost a reader gigabytes and streams the two rule sets read differently.
// `gifgen --hostile DIR` writes them out; the tests of every entry point and
// memprobe read them.
#pragma once

#include <cstdint>
#include <vector>

struct hostileStream {
    const char* name; // also the file's name, with ".gif"
    const char* what;
    std::vector<uint8_t> (*make)();
};

// One image of width x height on a screen of that size whose data is one
// long LZW run with a deferred clear (65535 x 65535 is a 1.6 MB file).
std::vector<uint8_t> lzwRunImage(uint16_t width, uint16_t height);
// A 1 x 1 screen with 127 images of 8192 x 8192 runs (3 MB): the classic
// rules would keep every image's 64 MiB of indices.
std::vector<uint8_t> classicBomb();
// A million images of one pixel each (15 MB).
std::vector<uint8_t> millionImages();
// `count` images of one pixel each on a 1 x 1 screen, 15 bytes an image.
std::vector<uint8_t> onePixelImages(uint32_t count);
// A screen of side x side and 64 pairs of a graphic control and a one-pixel
// image, the second control's introducer a stray 0 byte: the standard rules
// stop there (one frame), the classic rules read it as a control and go on
// (64 frames of the screen's size).
std::vector<uint8_t> strayByteStream(uint16_t side);
// One pixel on a logical screen of width x height (one of them 0).
std::vector<uint8_t> emptyScreenStream(uint16_t width, uint16_t height);

// Every hostile stream, in the order of the report.
const std::vector<hostileStream>& hostileStreams();
