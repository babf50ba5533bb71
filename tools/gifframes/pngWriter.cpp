// The PNG output of `gifframes render`, through libpng: one 8-bit RGB or
// RGBA image per call, written row by row from the caller's pixels.
#include "tools/gifframes/pngWriter.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

void onPngError(png_structp png, png_const_charp message)
{
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    longjmp(png_jmpbuf(png), 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Everything libpng may jump over lives here, outside the setjmp frame.
struct pngTarget {
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_byte> row;

    ~pngTarget()
    {
        if (png)
            png_destroy_write_struct(&png, info ? &info : nullptr);
        if (file)
            std::fclose(file);
    }
};

// Fills `row` (width * channels bytes) with row y of the image.
using rowFiller = std::function<void(int32_t y, png_byte* row)>;

bool writeRows(pngTarget& target, int32_t width, int32_t height, int32_t channels, const rowFiller& fill)
{
    if (setjmp(png_jmpbuf(target.png)))
        return false;
    png_init_io(target.png, target.file);
    png_set_IHDR(target.png, target.info, png_uint_32(width), png_uint_32(height), 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(target.png, target.info);
    for (int32_t y = 0; y < height; ++y) {
        fill(y, target.row.data());
        png_write_row(target.png, target.row.data());
    }
    png_write_end(target.png, target.info);
    return true;
}

// The one writer behind both pixel interfaces: opens `path`, writes the
// rows `fill` gives and closes the file, reporting the first failure.
bool writePng(const std::string& path, int32_t width, int32_t height, int32_t channels, const rowFiller& fill,
              std::string& error)
{
    pngTarget target;
    target.row.resize(size_t(channels) * size_t(width));
    target.file = std::fopen(path.c_str(), "wb");
    if (!target.file) {
        error = "cannot open for writing";
        return false;
    }
    target.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, onPngError, onPngWarning);
    if (target.png)
        target.info = png_create_info_struct(target.png);
    if (!target.png || !target.info) {
        error = "out of memory";
        return false;
    }
    if (!writeRows(target, width, height, channels, fill))
        return false;
    FILE* file = target.file;
    target.file = nullptr;
    if (std::fclose(file) != 0) {
        error = "write failed";
        return false;
    }
    return true;
}

} // namespace

bool writeRgbPng(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch,
                 std::string& error)
{
    if (width <= 0 || height <= 0 || pitch < width) {
        error = "no pixels to write";
        return false;
    }
    return writePng(
        path, width, height, 3,
        [&](int32_t y, png_byte* row) {
            const uint32_t* source = pixels + size_t(y) * size_t(pitch);
            for (int32_t x = 0; x < width; ++x) {
                row[3 * size_t(x)] = png_byte(source[x] >> 16);
                row[3 * size_t(x) + 1] = png_byte(source[x] >> 8);
                row[3 * size_t(x) + 2] = png_byte(source[x]);
            }
        },
        error);
}

bool writeBytePng(const std::string& path, const uint8_t* bytes, int32_t width, int32_t height, int32_t channels,
                  size_t rowBytes, std::string& error)
{
    if (width <= 0 || height <= 0 || (channels != 3 && channels != 4) || rowBytes < size_t(width) * size_t(channels)) {
        error = "no pixels to write";
        return false;
    }
    return writePng(
        path, width, height, channels,
        [&](int32_t y, png_byte* row) {
            std::copy_n(bytes + size_t(y) * rowBytes, size_t(width) * size_t(channels), row);
        },
        error);
}
