// PNG input through libpng's simplified read interface, which converts any
// stored format to the one asked for.
#include "tests/support/pngRead.h"

#include <png.h>

// Reads in libpng's two steps, begin for the header and finish for the pixels. The stored format
// is copied out before the request for RGBA overwrites it, and the two predicates compare that
// copy exactly.
bool pngPicture::storedAsRgba8() const { return problem.empty() && storedFormat == PNG_FORMAT_RGBA; }

bool pngPicture::storedAsRgb8() const { return problem.empty() && storedFormat == PNG_FORMAT_RGB; }

pngPicture readPngRgba(const std::string& path)
{
    pngPicture picture;
    png_image reader{};
    reader.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&reader, path.c_str())) {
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
    // Either failed step ends here with no size or pixels set; storedFormat may already be filled,
    // which is why the predicates test problem first.
    picture.problem = reader.message[0] ? reader.message : "cannot be read";
    png_image_free(&reader);
    return picture;
}
