// The graphics calls of the handheld's GDI that the display and the shell
// use: compatible bitmaps, memory device contexts, object selection,
// rectangle copies, solid brushes and fills, under their platform names.
// Surfaces are 32-bit pixels 0x00RRGGBB; a null, stale or foreign handle
// makes every call do nothing and return 0 (or null, or CLR_INVALID).
#pragma once

#include <cstddef>

#include "platform/core/winTypes.h"

// Raster operations: SRCCOPY copies, BLACKNESS and WHITENESS fill without a
// source; any other fails.
#define SRCCOPY 0x00CC0020u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH

// Object kinds, for GetCurrentObject and GetObjectType.
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_BITMAP 7
#define OBJ_MEMDC 10

#define CLR_INVALID 0xFFFFFFFFu

#define BS_SOLID 0
#define BS_NULL 1

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    uintptr_t lbHatch;
};

// Bitmaps. Every bitmap is 32 bits per pixel, zero-filled when created; a
// size of zero or less, or one too large to allocate, gives null.
HBITMAP CreateCompatibleBitmap(HDC referenceDc, int width, int height);
// `bits`: rows top-down of 32-bit 0x00RRGGBB pixels, width * 4 bytes each
// (null: zero-filled). Only 1 plane of 32 bits per pixel is supported.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// Copies up to `byteCount` bytes of the bitmap's rows (top-down, 0x00RRGGBB
// pixels, width * 4 bytes per row); returns the number of bytes copied.
LONG GetBitmapBits(HBITMAP bitmap, LONG byteCount, LPVOID bits);
// Writes up to `byteCount` bytes in the same layout; returns bytes written.
LONG SetBitmapBits(HBITMAP bitmap, DWORD byteCount, const void* bits);

// Device contexts. A memory device context starts with a 1 x 1 stock bitmap
// selected; `referenceDc` may be null, a memory or a window device context.
HDC CreateCompatibleDC(HDC referenceDc);
BOOL DeleteDC(HDC dc);

// Selects a bitmap (memory contexts only) or a brush and returns the object
// selected before, or null on failure (a bitmap already selected into another
// context cannot be selected).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Fails (FALSE, nothing freed) for a bitmap that a context still holds;
// stock objects are never freed (TRUE).
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);
HGDIOBJ GetCurrentObject(HDC dc, UINT kind);
DWORD GetObjectType(HGDIOBJ object);
// BITMAP for a bitmap, LOGBRUSH for a brush; with a null buffer returns the
// size needed; returns the bytes written, 0 on failure.
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);

HBRUSH CreateSolidBrush(COLORREF color);

// Copies and fills, clipped to both surfaces and to a window's visible part.
BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop);
// Nearest-pixel scaling when the sizes differ; a null source draws nothing.
BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
                int sourceY, int sourceWidth, int sourceHeight, DWORD rop);
// Left and top inclusive, right and bottom exclusive.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
COLORREF GetPixel(HDC dc, int x, int y);
// Returns the colour set, or CLR_INVALID when the point is outside.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);

// Bitmaps and brushes are GDI objects: these let them be passed where the
// platform takes an HGDIOBJ without a cast at every call.
inline HGDIOBJ gdiObject(HBITMAP bitmap) { return reinterpret_cast<HGDIOBJ>(bitmap); }
inline HGDIOBJ gdiObject(HBRUSH brush) { return reinterpret_cast<HGDIOBJ>(brush); }
inline HGDIOBJ gdiObject(HGDIOBJ object) { return object; }
inline HGDIOBJ gdiObject(std::nullptr_t) { return nullptr; }
inline HGDIOBJ SelectObject(HDC dc, HBITMAP bitmap) { return SelectObject(dc, gdiObject(bitmap)); }
inline HGDIOBJ SelectObject(HDC dc, HBRUSH brush) { return SelectObject(dc, gdiObject(brush)); }
inline HGDIOBJ SelectObject(HDC dc, std::nullptr_t) { return SelectObject(dc, HGDIOBJ(nullptr)); }
inline BOOL DeleteObject(HBITMAP bitmap) { return DeleteObject(gdiObject(bitmap)); }
inline BOOL DeleteObject(HBRUSH brush) { return DeleteObject(gdiObject(brush)); }
inline BOOL DeleteObject(std::nullptr_t) { return FALSE; }
inline int GetObjectW(HBITMAP bitmap, int size, LPVOID buffer) { return GetObjectW(gdiObject(bitmap), size, buffer); }
inline int GetObjectW(HBRUSH brush, int size, LPVOID buffer) { return GetObjectW(gdiObject(brush), size, buffer); }
