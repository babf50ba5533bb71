// A bitmap selected into its own memory device context: what every frame,
// the snapshot and the two working canvases of the compositor are. One pair
// of functions makes and frees all of them, in the platform's order; DIB
// sections, whose pixels the display paints in itself, are made alike.
#pragma once

#include "display/framePainter.h"
#include "platform/containers.h"
#include "platform/drawingCalls.h"
#include "platform/messageCalls.h"
#include "platform/threadCalls.h"

// A bitmap of width x height compatible with `reference`, selected into a new
// memory device context; `saved` receives the object the context held before.
// A failed creation leaves that handle null; later calls on it do nothing.
inline void createMemorySurface(HDC reference, int32_t width, int32_t height, HBITMAP& bitmap, HDC& dc,
                                HGDIOBJ& saved)
{
    bitmap = CreateCompatibleBitmap(reference, width, height);
    dc = CreateCompatibleDC(reference);
    saved = SelectObject(dc, bitmap);
}

// Selects the saved object back, deletes the context, then the bitmap (which
// no context holds any longer), and nulls all three handles.
inline void freeMemorySurface(HBITMAP& bitmap, HDC& dc, HGDIOBJ& saved)
{
    if (dc) {
        SelectObject(dc, saved);
        DeleteDC(dc);
        dc = nullptr;
    }
    saved = nullptr;
    if (bitmap) {
        DeleteObject(bitmap);
        bitmap = nullptr;
    }
}

// A 32-bit image of width x height pixels stored top row first, the
// surfaces' own layout.
inline BITMAPINFO topDownImage(int64_t width, int64_t height)
{
    BITMAPINFO image{};
    image.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    image.bmiHeader.biWidth = LONG(width);
    image.bmiHeader.biHeight = -LONG(height);
    image.bmiHeader.biPlanes = 1;
    image.bmiHeader.biBitCount = 32;
    image.bmiHeader.biCompression = BI_RGB;
    return image;
}

// The device rectangle `area` (left, top, right, bottom; within the frame)
// of `source` into the frame bitmap, as one top-down 32-bit image. When
// `source` is the bitmap's own pixels (a DIB section) nothing moves: the
// drawing only tells the bitmap that the rectangle changed.
inline void copyIntoFrame(HDC frameDc, const pixelRows& source, int64_t left, int64_t top, int64_t right,
                          int64_t bottom)
{
    const BITMAPINFO image = topDownImage(source.pitch, bottom - top);
    SetDIBitsToDevice(frameDc, int(left), int(top), DWORD(right - left), DWORD(bottom - top), int(left), 0, 0,
                      UINT(bottom - top), source.pixels + size_t(top) * size_t(source.pitch), &image,
                      DIB_RGB_COLORS);
}

// A DIB section of width x height selected into a new memory device
// context, as createMemorySurface makes a bitmap: its pixels, for the caller
// to paint in, or null, with nothing made, when it cannot be had.
inline uint32_t* createSectionSurface(HDC reference, int32_t width, int32_t height, HBITMAP& bitmap, HDC& dc,
                                      HGDIOBJ& saved)
{
    const BITMAPINFO image = topDownImage(width, height);
    void* bits = nullptr;
    bitmap = CreateDIBSection(reference, &image, DIB_RGB_COLORS, &bits, nullptr, 0);
    dc = bitmap ? CreateCompatibleDC(reference) : nullptr;
    saved = dc ? SelectObject(dc, bitmap) : nullptr;
    if (!saved) {
        freeMemorySurface(bitmap, dc, saved);
        return nullptr;
    }
    return static_cast<uint32_t*>(bits);
}

// A memory surface covered with one colour, freed with its owner: a window
// behind an animation when there is no screen (the library API's classic
// frames, over white as `gifframes render` draws them).
struct filledSurface {
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    HGDIOBJ saved = nullptr;

    filledSurface(int32_t width, int32_t height, COLORREF colour)
    {
        createMemorySurface(nullptr, width, height, bitmap, dc, saved);
        HBRUSH brush = CreateSolidBrush(colour);
        RECT all = {0, 0, width, height};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }
    filledSurface(const filledSurface&) = delete;
    filledSurface& operator=(const filledSurface&) = delete;
    ~filledSurface() { freeMemorySurface(bitmap, dc, saved); }
};
