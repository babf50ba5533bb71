// Reads the X Window Dump files that `xwd` writes into 0x00RRGGBB pixels, so
// screenshot tests can check what a real X server shows. Only true-colour
// Z-pixmap dumps at 24 or 32 bits per pixel are read (what Xvfb produces).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

struct xwdImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels; // row after row, 0x00RRGGBB

    uint32_t at(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// False (image emptied) for a dump that is truncated or of another kind.
bool readXwd(std::string_view file, xwdImage* image);
