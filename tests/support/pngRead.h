// Reads a PNG file for tests of the programs that write them: the format
// the file stores and its pixels converted to 8-bit RGBA.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct pngPicture {
    uint32_t width = 0, height = 0;
    uint32_t storedFormat = 0; // libpng's PNG_FORMAT_* flags of the file as written
    int colourType = -1;       // the header's colour type: 2 RGB, 3 indexed, 6 RGBA
    std::vector<uint8_t> rgba; // width * height * 4 bytes, straight alpha; 255 where the file has none
    std::string problem;       // libpng's message when the file could not be read, else empty

    bool storedAsRgba8() const;
    bool storedAsRgb8() const;
    // Colour with an alpha of its own: 8-bit RGBA, or a palette whose
    // transparency (tRNS) gives its entries alpha. Both decode alike.
    bool storedWithAlpha() const;
};

pngPicture readPngRgba(const std::string& path);
// The same for a PNG file held in memory.
pngPicture readPngRgbaBytes(const std::vector<uint8_t>& png);
