// What the rest of platform/ (window system, text rendering, presentation)
// needs of the software surfaces beyond the GDI calls: the colour of a
// pixel, direct pixel access under a surface's lock, views that let device
// contexts draw onto a region of another surface (a window on the screen),
// and the memory limits. Outside platform/, images reach surfaces through
// SetDIBitsToDevice and StretchDIBits.
//
// Lock order inside the software backend: device context, view, surface.
// The visit callbacks below run with those locks held: they must only read
// or write the pixels they are given, never call a GDI function or take a
// lock of their own (that could deadlock against the animation thread).
#pragma once

#include <cstdint>

#include "platform/core/winTypes.h"

// Colours as the surfaces hold them, 0x00RRGGBB, and back to COLORREF
// (0x00BBGGRR): the one conversion every part of the platform uses.
constexpr uint32_t pixelFromRgb(uint8_t red, uint8_t green, uint8_t blue)
{
    return uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
}
constexpr uint32_t pixelFromColorref(COLORREF color)
{
    return pixelFromRgb(GetRValue(color), GetGValue(color), GetBValue(color));
}
constexpr COLORREF colorrefFromPixel(uint32_t pixel)
{
    return RGB(uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel));
}

// One surface's pixels: 0x00RRGGBB, `pitch` in pixels (>= width).
struct surfacePixels {
    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
    // Goes up with every GDI call that writes to the surface and with every
    // access that may write, so a presenter can tell whether it changed.
    uint64_t changeCount = 0;
};

// Where a device context's drawing lands, for drawing by hand (text, icons).
struct dcPixels {
    surfacePixels surface;
    // Surface position of the device context's (0, 0).
    int32_t originX = 0;
    int32_t originY = 0;
    // In surface coordinates, inside the surface, not overlapping: drawing
    // must stay within their union. Valid only during the visit.
    const RECT* clips = nullptr;
    int32_t clipCount = 0;
};

typedef void (*surfaceVisit)(const surfacePixels& target, void* context);
typedef void (*dcVisit)(const dcPixels& target, void* context);

// Runs `visit` with the bitmap's pixels locked. `writes`: the visit changes
// them (counts as a change). FALSE, without calling, for a bad handle.
BOOL accessBitmapPixels(HBITMAP bitmap, bool writes, surfaceVisit visit, void* context);
// Runs `visit` with the surface a device context draws on (a memory
// context's selected bitmap, a window context's part of the screen) locked,
// with its origin and visible clip rectangles. Counts as a change. FALSE,
// without calling, for a bad handle or a window that draws nowhere (no
// target, nothing visible).
BOOL accessDcPixels(HDC dc, dcVisit visit, void* context);

template <typename F>
BOOL accessBitmapPixels(HBITMAP bitmap, bool writes, F&& visit)
{
    return accessBitmapPixels(
        bitmap, writes, [](const surfacePixels& target, void* context) { (*static_cast<F*>(context))(target); },
        &visit);
}
template <typename F>
BOOL accessDcPixels(HDC dc, F&& visit)
{
    return accessDcPixels(
        dc, [](const dcPixels& target, void* context) { (*static_cast<F*>(context))(target); }, &visit);
}

// A view: a region of a target surface that device contexts draw onto, such
// as a window's client area on the screen. The window system owns it and
// updates it as windows move, are covered or uncovered and go away.
struct surfaceView;

// A new view that draws nowhere until setSurfaceView gives it a target.
// `owner` is the window system's own pointer, handed back by viewOwnerOfDc.
surfaceView* createSurfaceView(void* owner);
// Gives the view its target bitmap (null: draws nowhere), the target
// position of the view's (0, 0), and the visible part as rectangles in
// target coordinates, not overlapping (none: nothing visible). The view keeps
// the target's pixels alive while it refers to them.
void setSurfaceView(surfaceView* view, HBITMAP target, int32_t originX, int32_t originY, const RECT* clips,
                    int32_t clipCount);
// The window is gone: device contexts on the view draw nothing from now on
// and report failure. The view's storage goes when its last context does.
void destroySurfaceView(surfaceView* view);

// A device context drawing onto the view. `clips` (in the context's own
// coordinates, not overlapping) restrict it further, as a paint context is
// restricted to its update region; null: no further restriction. Delete it
// with DeleteDC. Null when the view is null or destroyed.
HDC createViewDc(surfaceView* view, const RECT* clips, int32_t clipCount);
// Replaces the further restriction of a view context (null: none).
BOOL setViewDcClip(HDC dc, const RECT* clips, int32_t clipCount);
// The `owner` of the view a context draws on; null for memory contexts and
// bad handles.
void* viewOwnerOfDc(HDC dc);

// Surface memory limits, checked before allocating: one surface at most
// `perSurfaceBytes` (default 256 MiB), all live surfaces together at most
// `totalBytes` (default 2 GiB). A creation past either gives a null handle.
void setSurfaceMemoryLimits(uint64_t perSurfaceBytes, uint64_t totalBytes);
uint64_t surfaceBytesInUse();
