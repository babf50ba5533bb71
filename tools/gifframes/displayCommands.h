// What `render`, `animate` and `play`, the gifframes commands that run the
// display layer, share: the --zoom Z and --at X,Y options that place the
// animation and --rules classic|standard|gif89a (standard unless told).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gif/gifRules.h"
#include "tools/gifframes/commandLine.h"

// The zooms every command takes: 1 to 16.
constexpr int32_t largestZoom = 16;
// The largest --at offset: the snapshot and frames a command makes then
// stay far inside 32-bit sizes whatever the zoom.
constexpr int32_t largestOffset = 1 << 16;

struct displayPlacement {
    int32_t zoom = 1;
    int32_t x = 0;
    int32_t y = 0;
    gifRules rules = gifRules::standard;
};

// A logical screen's size in GIF pixels.
struct screenSize {
    uint32_t width = 0, height = 0;
};

// The logical screen's size from a stream's header, 0 x 0 when it is too
// short to tell.
screenSize screenSizeOf(const std::vector<uint8_t>& stream);
// The size of the canvas `rules` show the stream on: the logical screen, or
// under canvasGrowsToFirstImage the union of it and the first image's
// rectangle (the stream is parsed for it, nothing decoded).
screenSize canvasSizeOf(const std::vector<uint8_t>& stream, gifRules rules);

// The most pixels a frame a command makes may have, at its zoom and
// offset: 8192 x 8192, 256 MiB of RGBA.
constexpr uint64_t largestFramePixels = uint64_t(1) << 26;

// (x + width x zoom) by (y + height x zoom), computed in checked 64-bit
// arithmetic, into `pixels`; false, with `problem` saying so ("a frame of
// 12176 x 130880 pixels (761 x 8180 at zoom 16) passes the limit of
// 67108864 pixels"), when it passes largestFramePixels.
bool frameSizeFits(uint64_t width, uint64_t height, const displayPlacement& placement, uint64_t& pixels,
                   std::string& problem);

// Declares --zoom, --rules and, with `withAt`, --at on `line`.
void addPlacementOptions(commandLine& line, displayPlacement& placement, bool withAt);
