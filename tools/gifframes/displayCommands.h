// What `render`, `animate` and `play`, the gifframes commands that run the
// display layer, share: the --zoom Z and --at X,Y options that place the
// animation and --rules classic|standard (standard unless told).
#pragma once

#include <cstdint>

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

// Declares --zoom, --rules and, with `withAt`, --at on `line`.
void addPlacementOptions(commandLine& line, displayPlacement& placement, bool withAt);
