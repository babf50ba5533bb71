// The PNG files gifframes writes: render's frames (indexed when their
// colours fit in 256, else direct colour), the contact sheet and the test
// screenshots (direct colour). The bytes go to the caller, which writes them
// through its output folder (or a stream): the writer itself opens no file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gifframes/framePalette.h"
#include "tools/gifframes/pngEncoder.h"

// libdeflate's fastest levels (1 to 4) search greedily; on screen-like
// frames 4 deflates smaller than 1 to 3 (and than zlib's default) at the
// same speed, and the levels above it cost more time on busy frames.
constexpr int defaultPngLevel = 4;

// How a frame's pixels lie in memory.
enum class framePixelLayout {
    rgba, // the canvas pixel: bytes red, green, blue, straight alpha (frames/rgbaPixel.h)
    xrgb, // 0x00RRGGBB words, opaque: the platform's surfaces
};

struct framePixels {
    const uint32_t* pixels = nullptr;
    int32_t width = 0, height = 0;
    size_t pitch = 0; // pixels from one row's start to the next
    framePixelLayout layout = framePixelLayout::rgba;
};

struct pngSettings {
    int level = defaultPngLevel; // libdeflate's level, fastestPngLevel to smallestPngLevel
    bool direct = false;         // never indexed: RGBA for rgba frames, RGB for xrgb ones
    bool pam = false;            // PAM images instead (framePam.h), for render's stream to ImageMagick
};

// Encodes frames one after another, keeping its buffers; one thread at a time.
//
// An rgba frame is written as RGBA (colour type 6) or, when its colours fit
// in 256, as an indexed PNG whose tRNS gives every entry's alpha (always
// present, so a reader sees the frame as one with alpha either way); an
// xrgb frame as RGB (type 2) or indexed without tRNS (opaque). Decoded,
// both forms give the same pixels.
class framePngEncoder {
public:
    explicit framePngEncoder(const pngSettings& settings);

    bool encode(const framePixels& frame, std::vector<uint8_t>& png, std::string& error);

private:
    pngSettings settings;
    pngEncoder encoder;
    framePalette palette;
};

// One frame into `png`, with an encoder of its own: for a caller writing
// a single frame, or frames now and then.
bool encodeFramePng(const framePixels& frame, const pngSettings& settings, std::vector<uint8_t>& png,
                    std::string& error);

// Encodes width x height pixels (rows top-down, `pitch` pixels apart) into
// `png` as 8-bit RGB. False, with `error` set, when they cannot be encoded.
bool encodeRgbPng(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch, std::vector<uint8_t>& png,
                  std::string& error);
// Encodes width x height pixels of `channels` bytes each (3: red, green,
// blue; 4: the same and a straight alpha), rows top-down `rowBytes` apart,
// into `png`.
bool encodeBytePng(const uint8_t* bytes, int32_t width, int32_t height, int32_t channels, size_t rowBytes,
                   std::vector<uint8_t>& png, std::string& error);
