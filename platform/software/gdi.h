// The graphics calls of the handheld's GDI that the display and the shell
// use: compatible bitmaps and DIB sections, memory device contexts, object
// selection, rectangle copies, solid brushes and fills, under their
// platform names.
// Surfaces are 32-bit pixels 0x00RRGGBB; a null, stale or foreign handle
// makes every call do nothing and return 0 (or null, or CLR_INVALID).
#pragma once

#include <cstddef>

#include "platform/core/winTypes.h"

// Raster operations: SRCCOPY copies, BLACKNESS and WHITENESS fill without a
// source; SRCAND and SRCPAINT (StretchDIBits only) combine the source with
// what is there by AND and by OR; any other fails.
#define SRCCOPY 0x00CC0020u
#define SRCAND 0x008800C6u
#define SRCPAINT 0x00EE0086u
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
BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);
// Nearest-pixel scaling when the sizes differ; a null source draws nothing.
BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop);

// Device-independent bitmaps: an image in the caller's memory, described by
// a BITMAPINFO, drawn into a device context. Supported: biPlanes 1, BI_RGB,
// biBitCount 8 (indices into the colour table of biClrUsed entries, 256 when
// 0, that follows the header biSize bytes from its start; an index past the
// table is black) or 32 (0x00RRGGBB, the top byte ignored), with
// DIB_RGB_COLORS. Rows are padded to a multiple of 4 bytes. A positive
// biHeight stores the bottom row first, a negative one the top row first.
// Source coordinates are the image's own, counted from its lower-left
// corner whichever way its rows are stored: scan line 0 is the bottom row.
//
// StretchDIBits also takes BI_RLE8: 8 bits per pixel, bottom row first
// (biHeight positive), as biSizeImage bytes of pairs: (n, index) draws n
// pixels of one index; (0, 0) ends a line, (0, 1) the image, (0, 2, dx, dy)
// moves dx right and dy up, and (0, n) for n >= 3 is followed by n indices
// (padded to an even count). Pixels it moves past or never reaches are left
// as they are: an image with holes in it is drawn in one call.
#define BI_RGB 0u
#define BI_RLE8 1u
#define DIB_RGB_COLORS 0u
#define DIB_PAL_COLORS 1u

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

// A bitmap whose pixels the caller reads and writes through `*bits`: rows
// top-down of 32-bit 0x00RRGGBB pixels, width * 4 bytes each, as every
// surface holds them; zero at creation, they live as long as the bitmap and
// every GDI call on it reads them as they stand. Supported: biPlanes 1,
// biBitCount 32, BI_RGB, DIB_RGB_COLORS, a negative biHeight (rows stored
// top row first), `section` null (`offset` is then ignored); a positive
// biHeight (bottom row first) is refused, as are other formats, a bad `dc`
// (null is fine) and sizes CreateCompatibleBitmap refuses. Fails with null,
// and `*bits` null when `bits` is given. GetObjectW's bmBits is the pointer.
//
// The top byte of every pixel is to be written as zero. One that is not is
// ignored where a colour is read (GetPixel, the window's picture, the
// pixels drawn as a 32-bit image anywhere but onto themselves) and
// otherwise kept as it stands: copies between surfaces carry it,
// GetBitmapBits returns it.
//
// Writes through the pointer are not seen by the GDI's change counting,
// which lets a repeated BitBlt or StretchBlt from the bitmap copy only what
// changed: after writing, tell it what changed by drawing the bitmap's own
// pixels onto themselves. That is SetDIBitsToDevice or StretchDIBits
// (unscaled, SRCCOPY) into a context holding the bitmap, from an image of
// its rows (biWidth its width, biHeight negative) that starts at `*bits` or
// at a later row of it, with each pixel landing where it is read from. Such
// a drawing is the identity on any GDI; here it copies nothing and only
// counts the change of its rectangle.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);

// Sets the width x height rectangle of the context whose upper-left corner
// is (x, y) from the image's rectangle whose lower-left corner is (sourceX,
// sourceY), unscaled, clipped as BitBlt is. `bits` holds only the scan lines
// startScan .. startScan + scanLines - 1, in the image's row order; pixels
// from other scan lines are left as they are. Returns the number of the
// given scan lines that lie in the image, 0 on failure (a bad handle, an
// unsupported format, no bits, BI_RLE8).
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int sourceX, int sourceY, UINT startScan,
                      UINT scanLines, const void* bits, const BITMAPINFO* info, UINT colorUse);
// Draws the image's sourceWidth x sourceHeight rectangle whose lower-left
// corner is (sourceX, sourceY) (the whole image in `bits`) into the context's
// width x height rectangle at (x, y), each destination pixel taking the
// source pixel under its top-left corner, combined by `rop` (SRCCOPY,
// SRCAND or SRCPAINT). Mirroring (a negative size) is not supported.
// Returns the number of source scan lines drawn from, 0 on failure.
int StretchDIBits(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                  int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);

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
inline int GetObjectW(HBITMAP bitmap, int size, LPVOID buffer)
{
    return GetObjectW(gdiObject(bitmap), size, buffer);
}
inline int GetObjectW(HBRUSH brush, int size, LPVOID buffer) { return GetObjectW(gdiObject(brush), size, buffer); }
