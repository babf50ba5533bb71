// LoadBitmapW: a bitmap resource as a software bitmap.
#include "platform/resources/resources.h"
#include "platform/software/gdi.h"

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name)
{
    decodedBitmap bitmap;
    if (!decodeBitmapResource(instance, name, &bitmap))
        return nullptr;
    return CreateBitmap(bitmap.width, bitmap.height, 1, 32, bitmap.pixels.data());
}
