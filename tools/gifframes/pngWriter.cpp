// The PNG output of `gifframes render`, through libpng: one 8-bit RGB or RGBA
// image per call, encoded row by row into memory.
#include "tools/gifframes/pngWriter.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

namespace {

void onPngError(png_structp png, png_const_charp message)
{
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    longjmp(png_jmpbuf(png), 1);
}

void onPngWarning(png_structp, png_const_charp) { }

void appendToVector(png_structp png, png_bytep data, png_size_t length)
{
    auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bool grown = true;
    try {
        bytes->insert(bytes->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        grown = false; // no exception may cross libpng's C frames
    }
    if (!grown)
        png_error(png, "out of memory");
}

void flushNothing(png_structp) { }

// Everything libpng may jump over lives here, outside the setjmp frame.
struct pngTarget {
    std::vector<uint8_t>* output = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_byte> row;

    ~pngTarget()
    {
        if (png)
            png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

// Fills one row of the image's bytes, `y` from the top.
using rowFiller = std::function<void(int32_t y, png_byte* row)>;

bool writeRows(pngTarget& target, int32_t width, int32_t height, int colourType, const rowFiller& fill)
{
    if (setjmp(png_jmpbuf(target.png)))
        return false;
    png_set_write_fn(target.png, target.output, appendToVector, flushNothing);
    png_set_IHDR(target.png, target.info, png_uint_32(width), png_uint_32(height), 8, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(target.png, target.info);
    for (int32_t y = 0; y < height; ++y) {
        fill(y, target.row.data());
        png_write_row(target.png, target.row.data());
    }
    png_write_end(target.png, target.info);
    return true;
}

bool encodePng(int32_t width, int32_t height, int colourType, size_t channels, const rowFiller& fill,
               std::vector<uint8_t>& png, std::string& error)
{
    png.clear();
    pngTarget target;
    target.row.resize(channels * size_t(width));
    target.output = &png;
    target.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, onPngError, onPngWarning);
    if (target.png)
        target.info = png_create_info_struct(target.png);
    if (!target.png || !target.info) {
        error = "out of memory";
        return false;
    }
    return writeRows(target, width, height, colourType, fill);
}

} // namespace

bool encodeRgbPng(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch, std::vector<uint8_t>& png,
                  std::string& error)
{
    if (width <= 0 || height <= 0 || pitch < width) {
        png.clear();
        error = "no pixels to write";
        return false;
    }
    return encodePng(
        width, height, PNG_COLOR_TYPE_RGB, 3,
        [&](int32_t y, png_byte* row) {
            const uint32_t* source = pixels + size_t(y) * size_t(pitch);
            for (int32_t x = 0; x < width; ++x) {
                row[3 * size_t(x)] = png_byte(source[x] >> 16);
                row[3 * size_t(x) + 1] = png_byte(source[x] >> 8);
                row[3 * size_t(x) + 2] = png_byte(source[x]);
            }
        },
        png, error);
}

bool encodeBytePng(const uint8_t* bytes, int32_t width, int32_t height, int32_t channels, size_t rowBytes,
                   std::vector<uint8_t>& png, std::string& error)
{
    if (width <= 0 || height <= 0 || (channels != 3 && channels != 4) ||
        rowBytes < size_t(width) * size_t(channels)) {
        png.clear();
        error = "no pixels to write";
        return false;
    }
    return encodePng(
        width, height, channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, size_t(channels),
        [&](int32_t y, png_byte* row) {
            std::memcpy(row, bytes + size_t(y) * rowBytes, size_t(width) * channels);
        },
        png, error);
}
