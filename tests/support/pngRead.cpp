// PNG input through libpng's simplified read interface, which converts any
// stored format to the one asked for.
#include "tests/support/pngRead.h"

#include <png.h>

#include <fstream>
#include <iterator>

namespace {

// Finishes a read begun on `reader` (true when it began) into `picture`.
pngPicture finishRead(png_image& reader, bool begun, const std::vector<uint8_t>& start)
{
    pngPicture picture;
    // The colour type is byte 25: after the signature, IHDR's length and
    // type, width, height and bit depth.
    if (start.size() > 25)
        picture.colourType = start[25];
    if (begun) {
        picture.storedFormat = reader.format;
        reader.format = PNG_FORMAT_RGBA;
        std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(reader));
        if (png_image_finish_read(&reader, nullptr, bytes.data(), 0, nullptr)) {
            picture.width = reader.width;
            picture.height = reader.height;
            picture.rgba = std::move(bytes);
            return picture;
        }
    }
    picture.problem = reader.message[0] ? reader.message : "cannot be read";
    png_image_free(&reader);
    return picture;
}

} // namespace

// Reads in libpng's two steps, begin for the header and finish for the pixels. The stored format
// is copied out before the request for RGBA overwrites it, and the two predicates compare that
// copy exactly.
bool pngPicture::storedAsRgba8() const { return problem.empty() && storedFormat == PNG_FORMAT_RGBA; }

bool pngPicture::storedAsRgb8() const { return problem.empty() && storedFormat == PNG_FORMAT_RGB; }

bool pngPicture::storedWithAlpha() const
{
    const uint32_t colourAndAlpha = PNG_FORMAT_FLAG_COLOR | PNG_FORMAT_FLAG_ALPHA;
    return problem.empty() && (storedFormat & colourAndAlpha) == colourAndAlpha &&
           (storedFormat & PNG_FORMAT_FLAG_LINEAR) == 0;
}

pngPicture readPngRgba(const std::string& path)
{
    png_image reader{};
    reader.version = PNG_IMAGE_VERSION;
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> start(32);
    in.read(reinterpret_cast<char*>(start.data()), std::streamsize(start.size()));
    start.resize(size_t(in.gcount()));
    const bool begun = png_image_begin_read_from_file(&reader, path.c_str());
    return finishRead(reader, begun, start);
}

pngPicture readPngRgbaBytes(const std::vector<uint8_t>& png)
{
    png_image reader{};
    reader.version = PNG_IMAGE_VERSION;
    const bool begun = png_image_begin_read_from_memory(&reader, png.data(), png.size());
    return finishRead(reader, begun, png);
}
