// The PNG output of `gifframes render`, through libpng: one 8-bit RGB image
// per call, encoded row by row from the frame's 32-bit pixels into memory.
#include "tools/gifframes/pngWriter.h"

#include <png.h>

#include <csetjmp>
#include <new>
#include <vector>

namespace {

void onPngError(png_structp png, png_const_charp message)
{
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    longjmp(png_jmpbuf(png), 1);
}

void onPngWarning(png_structp, png_const_charp) {}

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

void flushNothing(png_structp) {}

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

bool writeRows(pngTarget& target, const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch)
{
    if (setjmp(png_jmpbuf(target.png)))
        return false;
    png_set_write_fn(target.png, target.output, appendToVector, flushNothing);
    png_set_IHDR(target.png, target.info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(target.png, target.info);
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* source = pixels + size_t(y) * size_t(pitch);
        for (int32_t x = 0; x < width; ++x) {
            target.row[3 * size_t(x)] = png_byte(source[x] >> 16);
            target.row[3 * size_t(x) + 1] = png_byte(source[x] >> 8);
            target.row[3 * size_t(x) + 2] = png_byte(source[x]);
        }
        png_write_row(target.png, target.row.data());
    }
    png_write_end(target.png, target.info);
    return true;
}

} // namespace

bool encodeRgbPng(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch, std::vector<uint8_t>& png,
                  std::string& error)
{
    png.clear();
    if (width <= 0 || height <= 0 || pitch < width) {
        error = "no pixels to write";
        return false;
    }
    pngTarget target;
    target.row.resize(3 * size_t(width));
    target.output = &png;
    target.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, onPngError, onPngWarning);
    if (target.png)
        target.info = png_create_info_struct(target.png);
    if (!target.png || !target.info) {
        error = "out of memory";
        return false;
    }
    return writeRows(target, pixels, width, height, pitch);
}
