// A stream of opaque images that mostly repeat the one before them, for the
// tests of painting only what differs: shared by the compositor's tests and
// the window pictures'.
#pragma once

#include <cstdint>
#include <vector>

// A 70 x 20 screen of `colours` colours (4, 16 or 256: each lookup the
// compositor has), looping for ever, one image a frame.
std::vector<uint8_t> repeatedImagesGif(uint32_t colours);
