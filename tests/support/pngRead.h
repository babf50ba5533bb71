// Reads a PNG file for tests of the programs that write them: the format
// the file stores and its pixels converted to 8-bit RGBA.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct pngPicture {
    uint32_t width = 0, height = 0;
    uint32_t storedFormat = 0; // libpng's PNG_FORMAT_* flags of the file as written
    std::vector<uint8_t> rgba; // width * height * 4 bytes, straight alpha; 255 where the file has none
    std::string problem;       // libpng's message when the file could not be read, else empty

    bool storedAsRgba8() const;
    bool storedAsRgb8() const;
};

pngPicture readPngRgba(const std::string& path);
