// A bitmap selected into its own memory device context: what every frame,
// the snapshot and the two working canvases of the compositor are. One pair
// of functions makes and frees all of them, in the platform's order.
#pragma once

#include "platform/platform.h"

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
