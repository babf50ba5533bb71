// What one GIF may cost a reader, one set of limits for every entry point
// (the library, the command-line tools), each checked by the GIF layer and
// the displayer's loads before the memory it guards is taken. The defaults
// (gifLimits{}) keep any load of any file under 1 GiB while admitting
// ordinary animations (a thousand frames of 800 x 600 read whole under the
// standard rules; 127 frames of 1024 x 768 kept under the classic rules). A
// reader or displayer that is given none (gifLimits::none()) behaves as the
// handheld's component did: only the standard walk's decoded pixels are held
// to their default, and a file is read whole up to 4 GiB.
#pragma once

#include <cstdint>
#include <string>

struct gifLimits {
    // A file read whole is at most this long (it is held while it is parsed).
    uint64_t fileBytes = uint64_t(1) << 29; // 512 MiB
    // Each image's width x height: an image is decoded whole before it is drawn.
    uint64_t pixelsPerImage = uint64_t(1) << 26; // 8192 x 8192
    // The standard rules: the pixels of all a stream's images together
    // (decoded one at a time: this bounds the work). The classic rules keep
    // them all: outputBytes bounds them there.
    uint64_t decodedPixels = uint64_t(1) << 32;
    // Images one stream lists; the standard rules check it as they read.
    uint64_t images = uint64_t(1) << 16;
    // What a classic load keeps at once: every image's indices (a byte a
    // pixel) and every frame's pixels (4 bytes each at the zoom) with the
    // window's snapshot and a working canvas.
    uint64_t outputBytes = uint64_t(3) << 28; // 768 MiB

    // What the component's classes check when no entry point set limits.
    static constexpr gifLimits none()
    {
        return {.fileBytes = 0xFFFFFFFEu,
                .pixelsPerImage = UINT64_MAX,
                .decodedPixels = gifLimits{}.decodedPixels,
                .images = UINT64_MAX,
                .outputBytes = UINT64_MAX};
    }
};

// The most pixels an image can decode to: its width x height, and no more
// than `dataBytes` of LZW data can expand to (code i of the data names a
// string of at most i pixels, and of at most 65536 once the table is full;
// no code is narrower than the minimum code size plus one, or 1 bit).
uint64_t gifDecodedPixelsAtMost(uint64_t width, uint64_t height, uint64_t dataBytes, uint8_t minimumCodeSize);

// The one line that says a limit stopped a stream, for messages and
// warnings alike: "limit NAME (BOUND) passed: WHAT".
std::string gifLimitPassed(const char* name, uint64_t bound, const std::string& what);

// The extent text of a width x height: "W x H".
std::string gifExtentText(uint64_t width, uint64_t height);
