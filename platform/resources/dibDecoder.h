// Decodes the device-independent bitmaps that icon and bitmap resources
// hold: a BITMAPINFOHEADER, the palette, the colour rows and, for an icon,
// the AND-mask rows. Uncompressed 1, 4, 8, 24 and 32 bits per pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/resources/resourceBytes.h"

struct decodedDib {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels; // top row first, 0xAARRGGBB (alpha 0xFF for a plain bitmap)
};

enum class dibKind {
    bitmap, // height as stored, negative for rows top row first
    icon,   // stored height is twice the image's: colour rows, then mask rows
};

bool decodeDib(const resourceBytes& bytes, dibKind kind, decodedDib* image);
