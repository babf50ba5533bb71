// Bitmap resources decoded to opaque 0x00RRGGBB pixels.
#include "platform/resources/dibDecoder.h"
#include "platform/resources/resourceModule.h"

// On failure *bitmap is left untouched, since its fields are set only after both the lookup and
// the decoding have succeeded.
BOOL decodeBitmapResource(HINSTANCE instance, LPCWSTR name, decodedBitmap* bitmap)
{
    if (!bitmap)
        return FALSE;
    resourceBytes bytes;
    std::shared_ptr<resourceModule> module;
    if (!findResourceBytes(instance, name, RT_BITMAP, &bytes, &module))
        return FALSE;
    decodedDib image;
    if (!decodeDib(bytes, dibKind::bitmap, &image))
        return FALSE;
    // Clears the top byte, so 0xFF102030 becomes 0x00102030, the form decodedBitmap promises.
    for (uint32_t& pixel : image.pixels)
        pixel &= 0x00FFFFFFu;
    bitmap->width = image.width;
    bitmap->height = image.height;
    bitmap->pixels = std::move(image.pixels);
    return TRUE;
}
