// A bitmap selected into its own memory device context: what every frame,
// the snapshot and the two working canvases of the compositor are. One pair
// of functions makes and frees all of them, in the platform's order.
#pragma once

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
