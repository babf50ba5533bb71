// PNG output through libpng's simplified write interface: 8-bit RGB rows.
#include "tests/app/pngFile.h"

#include <png.h>

#include <cstring>

// Returns false for a non-positive size or too few pixels; otherwise repacks the pixels as
// three-byte RGB and lets libpng write them, returning false if that fails.
bool writePng(const std::string& path, const std::vector<uint32_t>& pixels, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0 || pixels.size() < size_t(width) * size_t(height)) {
        return false;
    }
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
        // Red goes first and the top byte is dropped: 0x00467DC8 becomes 46, 7D, C8.
        rgb[i * 3] = uint8_t(pixels[i] >> 16);
        rgb[i * 3 + 1] = uint8_t(pixels[i] >> 8);
        rgb[i * 3 + 2] = uint8_t(pixels[i]);
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 tells libpng the rows follow each other without padding, width * 3 bytes
    // apart.
    bool written = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return written;
}
