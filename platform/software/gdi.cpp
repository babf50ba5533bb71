// The GDI calls: creation, selection and deletion of bitmaps, brushes and
// memory device contexts, and the copies and fills on them. Every call
// checks its handles first and does nothing for a bad one.
#include <algorithm>
#include <cstring>

#include "platform/software/dcAccess.h"

namespace {

// Compares the handle by value with the stock bitmap and with the brushes at indexes 0 to
// NULL_BRUSH. DeleteObject relies on this to leave stock objects in place.
bool isStockHandle(const void* handle)
{
    // The handles compared below belong to objects that must exist first, so this call has to
    // precede the comparisons.
    ensureStockObjects();
    if (handle == stockBitmapHandle())
        return true;
    for (int i = 0; i <= NULL_BRUSH; ++i)
        if (handle == stockBrushHandle(i))
            return true;
    return false;
}

// True when `dc` is null or a live device context.
bool usableReference(HDC dc)
{
    if (!dc)
        return true;
    gdiHandleParts parts;
    gdiSlot* slot = lockLiveSlot(dc, gdiKind::memoryDc, gdiKind::viewDc, &parts);
    if (!slot)
        return false;
    // lockLiveSlot hands the slot back locked. The callers want a yes or no and read nothing from
    // the context, so the lock is given up here.
    slot->lock.unlock();
    return true;
}

// Wraps a surface in a bitmap entry and registers it. A null surface is passed on as a null
// handle, which lets callers hand over the result of createSurface unchecked.
HBITMAP addBitmap(std::shared_ptr<gdiSurface> surface)
{
    if (!surface)
        return nullptr;
    auto bitmap = new (std::nothrow) gdiBitmap;
    if (!bitmap)
        return nullptr;
    bitmap->surface = std::move(surface);
    return static_cast<HBITMAP>(addGdiObject(gdiKind::bitmap, bitmap, 0));
}

// Tests a brush without taking its slot lock, so the answer holds for the moment of the load. The
// low 24 bits of the word are shifted out; what remains must equal the handle's generation and
// kind.
bool liveBrush(const void* handle)
{
    gdiHandleParts parts;
    if (!decodeGdiHandle(handle, &parts) || (parts.kind != gdiKind::brush && parts.kind != gdiKind::hollowBrush))
        return false;
    uint64_t word = gdiSlots[parts.index].word.load(std::memory_order_acquire);
    return (word >> 24) == ((uint64_t(parts.generation) << 8) | uint64_t(parts.kind));
}

} // namespace

// Copies the shared pointer while the slot is locked. The caller's copy then keeps the pixels
// alive even if another thread deletes the bitmap right after the unlock.
std::shared_ptr<gdiSurface> pinBitmapSurface(const void* bitmap)
{
    gdiHandleParts parts;
    gdiSlot* slot = lockLiveSlot(bitmap, gdiKind::bitmap, gdiKind::bitmap, &parts);
    if (!slot)
        return nullptr;
    std::shared_ptr<gdiSurface> surface = static_cast<gdiBitmap*>(slot->object)->surface;
    slot->lock.unlock();
    return surface;
}

// Clears the selection mark so that the bitmap can be deleted or selected into another context.
// Stock surfaces are skipped because SelectObject puts no mark on them.
gdiDc::~gdiDc()
{
    if (surface && !surface->stock)
        surface->selectedBy.store(0, std::memory_order_relaxed);
    if (view)
        releaseView(view);
}

HBITMAP CreateCompatibleBitmap(HDC referenceDc, int width, int height)
{
    if (!usableReference(referenceDc))
        return nullptr;
    return addBitmap(createSurface(width, height));
}

// Accepts one plane of 32 bits per pixel and nothing else. When bits is given, it must point to at
// least the surface's byteCount bytes, since that many are copied.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    if (planes != 1 || bitsPerPixel != 32)
        return nullptr;
    std::shared_ptr<gdiSurface> surface = createSurface(width, height);
    if (surface && bits) {
        std::memcpy(surface->pixels, bits, size_t(surface->byteCount));
        // The copy has just filled the whole surface, so no byte is still waiting to be cleared.
        surface->staleBytes = 0;
    }
    return addBitmap(std::move(surface));
}

namespace {

// What a DIB section can be: the surfaces' own layout, top row first.
bool sectionLayout(const BITMAPINFO* info, UINT usage, HANDLE section)
{
    if (!info || usage != DIB_RGB_COLORS || section)
        return false;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    // A negative biHeight means the top row comes first. A header of 640 by -480 passes, while 640
    // by 480 is bottom-up and is refused.
    return header.biSize >= sizeof(BITMAPINFOHEADER) && header.biWidth > 0 && header.biHeight < 0 &&
           header.biPlanes == 1 && header.biBitCount == 32 && header.biCompression == BI_RGB;
}

} // namespace

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD)
{
    // Set before the checks, so each failing return leaves the caller with a null pointer and not
    // an old value.
    if (bits)
        *bits = nullptr;
    if (!sectionLayout(info, usage, section) || !usableReference(dc))
        return nullptr;
    // The height is widened before it is negated: -480 becomes 480, and even the lowest 32-bit
    // value, -2147483648, has a positive counterpart in 64 bits.
    std::shared_ptr<gdiSurface> surface =
        createSurface(info->bmiHeader.biWidth, -int64_t(info->bmiHeader.biHeight));
    if (!surface)
        return nullptr;
    // The caller reads the pixels without the GDI: they must be the zero
    // they stand for now.
    clearStalePixels(*surface);
    // GetObjectW reports the pixel address for surfaces that carry this flag, and null for others.
    surface->callerWritten = true;
    // Read before the move below, which leaves surface empty. The address stays good because the
    // bitmap entry takes over the ownership.
    uint32_t* pixels = surface->pixels;
    HBITMAP bitmap = addBitmap(std::move(surface));
    if (bitmap && bits)
        *bits = pixels;
    return bitmap;
}

LONG GetBitmapBits(HBITMAP bitmap, LONG byteCount, LPVOID bits)
{
    std::shared_ptr<gdiSurface> surface = pinBitmapSurface(bitmap);
    // The count is signed, so zero and negative values must be turned away before the cast to
    // uint64_t, where -1 would become a huge number.
    if (!surface || !bits || byteCount <= 0)
        return 0;
    gdiLockGuard guard(surface->lock);
    clearStalePixels(*surface);
    // Copies the smaller of the two sizes and returns it: with a byteCount of 16 in the surface, a
    // request for 100 bytes yields 16.
    uint64_t bytes = std::min<uint64_t>(uint64_t(byteCount), surface->byteCount);
    std::memcpy(bits, surface->pixels, size_t(bytes));
    return LONG(bytes);
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD byteCount, const void* bits)
{
    std::shared_ptr<gdiSurface> surface = pinBitmapSurface(bitmap);
    if (!surface || !bits || byteCount == 0)
        return 0;
    gdiLockGuard guard(surface->lock);
    // The write may cover just the start of the surface, so the rest has to be real zeros first.
    // Clearing after the copy could wipe the new pixels.
    clearStalePixels(*surface);
    uint64_t bytes = std::min<uint64_t>(byteCount, surface->byteCount);
    std::memcpy(surface->pixels, bits, size_t(bytes));
    noteChange(*surface);
    return LONG(bytes);
}

// A new context starts with the stock bitmap and the white brush, so the first SelectObject has a
// previous handle to return. The reference is checked for liveness and otherwise unused.
HDC CreateCompatibleDC(HDC referenceDc)
{
    if (!usableReference(referenceDc))
        return nullptr;
    HGDIOBJ stock = stockBitmapHandle();
    auto dc = new (std::nothrow) gdiDc;
    if (!dc)
        return nullptr;
    dc->surface = pinBitmapSurface(stock);
    dc->bitmapHandle = stock;
    dc->brushHandle = stockBrushHandle(WHITE_BRUSH);
    return static_cast<HDC>(addGdiObject(gdiKind::memoryDc, dc, 0));
}

BOOL DeleteDC(HDC dc)
{
    gdiHandleParts parts;
    gdiSlot* slot = lockLiveSlot(dc, gdiKind::memoryDc, gdiKind::viewDc, &parts);
    if (!slot)
        return FALSE;
    // Retiring under the lock takes the object out of reach of its handle; the destructor then
    // runs with the slot unlocked and frees the bitmap that was selected.
    gdiEntry* object = retireLockedSlot(slot, parts);
    slot->lock.unlock();
    delete object; // no other thread can reach it now: the slot's generation moved on
    return TRUE;
}

// Locks the context's slot first and the bitmap's slot second; other code that holds both must
// keep this order. Null means that nothing was changed. A bitmap offered to a view context falls
// through to the brush test and is refused there.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    gdiHandleParts objectParts;
    if (!decodeGdiHandle(object, &objectParts))
        return nullptr;
    gdiHandleParts dcParts;
    gdiSlot* dcSlot = lockLiveSlot(dc, gdiKind::memoryDc, gdiKind::viewDc, &dcParts);
    if (!dcSlot)
        return nullptr;
    gdiDc* context = static_cast<gdiDc*>(dcSlot->object);
    HGDIOBJ previous = nullptr;
    if (objectParts.kind == gdiKind::bitmap && dcParts.kind == gdiKind::memoryDc) {
        gdiSlot* bitmapSlot = lockLiveSlot(object, gdiKind::bitmap, gdiKind::bitmap, &objectParts);
        if (bitmapSlot) {
            std::shared_ptr<gdiSurface>& surface = static_cast<gdiBitmap*>(bitmapSlot->object)->surface;
            // The slot index plus one, so that slot 0 differs from the 0 that means unselected.
            uint32_t mark = dcParts.index + 1;
            uint32_t holder = surface->selectedBy.load(std::memory_order_relaxed);
            // A bitmap that is not stock belongs to one context at a time. If the context in slot
            // 4 holds it, the mark is 5, and a context in slot 7 with mark 8 gets null. Selecting
            // it again into slot 4 succeeds.
            if (surface->stock || holder == 0 || holder == mark) {
                if (!surface->stock)
                    surface->selectedBy.store(mark, std::memory_order_relaxed);
                previous = context->bitmapHandle;
                // When the same surface is selected again, this block must be skipped: it would
                // reset the mark that was stored just above.
                if (context->surface != surface) {
                    if (context->surface && !context->surface->stock)
                        context->surface->selectedBy.store(0, std::memory_order_relaxed);
                    context->surface = surface;
                }
                context->bitmapHandle = object;
            }
            bitmapSlot->lock.unlock();
        }
    } else if (liveBrush(object)) {
        // The context keeps the handle alone and no mark is set, so one brush can be selected into
        // several contexts at once.
        previous = context->brushHandle;
        context->brushHandle = object;
    }
    dcSlot->lock.unlock();
    return previous;
}

BOOL DeleteObject(HGDIOBJ object)
{
    // Reports success but leaves the stock object alive, because new contexts start out with these
    // handles.
    if (isStockHandle(object))
        return TRUE;
    gdiHandleParts parts;
    if (!decodeGdiHandle(object, &parts))
        return FALSE;
    gdiSlot* slot = nullptr;
    if (parts.kind == gdiKind::bitmap) {
        slot = lockLiveSlot(object, gdiKind::bitmap, gdiKind::bitmap, &parts);
        // SelectObject sets the mark under this same slot lock, so a bitmap cannot become selected
        // between this test and the retirement below.
        if (slot && static_cast<gdiBitmap*>(slot->object)->surface->selectedBy.load(std::memory_order_relaxed)) {
            slot->lock.unlock();
            return FALSE; // still selected into a device context
        }
    } else if (parts.kind == gdiKind::brush || parts.kind == gdiKind::hollowBrush) {
        slot = lockLiveSlot(object, parts.kind, parts.kind, &parts);
    }
    // Also reached with a null slot by handles of other kinds, such as device contexts, which
    // DeleteDC has to remove.
    if (!slot)
        return FALSE;
    gdiEntry* retired = retireLockedSlot(slot, parts);
    slot->lock.unlock();
    // For a bitmap this drops the entry's share of the surface; threads that pinned it keep
    // theirs. Brushes are registered with a null object, and deleting null does nothing.
    delete retired;
    return TRUE;
}

HGDIOBJ GetStockObject(int index) { return stockBrushHandle(index); }

HGDIOBJ GetCurrentObject(HDC dc, UINT kind)
{
    gdiHandleParts parts;
    gdiSlot* slot = lockLiveSlot(dc, gdiKind::memoryDc, gdiKind::viewDc, &parts);
    if (!slot)
        return nullptr;
    gdiDc* context = static_cast<gdiDc*>(slot->object);
    HGDIOBJ result = nullptr;
    // A view context has no bitmap to report, so OBJ_BITMAP gives null for it.
    if (kind == OBJ_BITMAP && parts.kind == gdiKind::memoryDc)
        result = context->bitmapHandle;
    else if (kind == OBJ_BRUSH)
        result = context->brushHandle;
    slot->lock.unlock();
    return result;
}

DWORD GetObjectType(HGDIOBJ object)
{
    gdiHandleParts parts;
    if (!decodeGdiHandle(object, &parts))
        return 0;
    uint64_t word = gdiSlots[parts.index].word.load(std::memory_order_acquire);
    // Rejects a handle whose slot has moved on. A handle of generation 3 expects 768 plus its
    // kind; the same slot at generation 4 holds 1024 plus the kind, and the result is 0.
    if ((word >> 24) != ((uint64_t(parts.generation) << 8) | uint64_t(parts.kind)))
        return 0;
    switch (parts.kind) {
    case gdiKind::bitmap:
        return OBJ_BITMAP;
    case gdiKind::brush:
    case gdiKind::hollowBrush:
        return OBJ_BRUSH;
    case gdiKind::memoryDc:
        return OBJ_MEMDC;
    case gdiKind::viewDc:
        return OBJ_DC;
    default:
        return 0;
    }
}

// With a null buffer it returns the size needed, whatever size says. A buffer that is too small
// gets nothing written and the result is 0.
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer)
{
    gdiHandleParts parts;
    if (!decodeGdiHandle(object, &parts))
        return 0;
    if (parts.kind == gdiKind::bitmap) {
        std::shared_ptr<gdiSurface> surface = pinBitmapSurface(object);
        if (!surface)
            return 0;
        if (!buffer)
            return int(sizeof(BITMAP));
        if (size < int(sizeof(BITMAP)))
            return 0;
        // Each pixel takes four bytes, so a row of 10 pixels is reported as 40 bytes wide.
        BITMAP info{0,
                    surface->width,
                    surface->height,
                    surface->width * 4,
                    1,
                    32,
                    surface->callerWritten ? surface->pixels : nullptr};
        std::memcpy(buffer, &info, sizeof info);
        return int(sizeof info);
    }
    if (parts.kind == gdiKind::brush || parts.kind == gdiKind::hollowBrush) {
        uint32_t pixel = 0;
        bool solid = lookupBrushColour(reinterpret_cast<HBRUSH>(object), &pixel);
        // The colour lookup fails for a hollow brush as well as for a dead handle; liveBrush tells
        // them apart, and the hollow one is described as BS_NULL.
        if (!solid && !liveBrush(object))
            return 0;
        if (!buffer)
            return int(sizeof(LOGBRUSH));
        if (size < int(sizeof(LOGBRUSH)))
            return 0;
        LOGBRUSH info{solid ? UINT(BS_SOLID) : UINT(BS_NULL), solid ? colorrefFromPixel(pixel) : 0, 0};
        std::memcpy(buffer, &info, sizeof info);
        return int(sizeof info);
    }
    return 0;
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    // A brush needs no object of its own: its colour goes into the slot as a value, with the top
    // byte of the COLORREF masked off.
    return static_cast<HBRUSH>(addGdiObject(gdiKind::brush, nullptr, pixelFromColorref(color & 0xFFFFFF)));
}

BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop)
{
    if (rop != SRCCOPY && rop != BLACKNESS && rop != WHITENESS)
        return FALSE;
    // The source is passed on for SRCCOPY alone, so a blackness or whiteness fill succeeds
    // whatever source handle it is given.
    dcAccess access(destination, rop == SRCCOPY ? source : nullptr, true);
    if (!access.ok[0] || (rop == SRCCOPY && !access.ok[1]))
        return FALSE;
    if (rop == SRCCOPY)
        copyTarget(access.target[0], x, y, width, height, access.target[1], sourceX, sourceY);
    else if (width > 0 && height > 0)
        fillTarget(access.target[0], x, y, int64_t(x) + width, int64_t(y) + height,
                   rop == WHITENESS ? 0xFFFFFFu : 0);
    return TRUE;
}

BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop)
{
    if (rop != SRCCOPY || !source)
        return FALSE;
    dcAccess access(destination, source);
    if (!access.ok[0] || !access.ok[1])
        return FALSE;
    stretchTarget(access.target[0], x, y, width, height, access.target[1], sourceX, sourceY, sourceWidth,
                  sourceHeight);
    return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    if (!rect)
        return 0;
    uint32_t pixel;
    // No colour means either a hollow brush or a bad handle. The hollow one still needs a usable
    // context for the call to return 1.
    if (!lookupBrushColour(brush, &pixel)) {
        if (!liveBrush(brush))
            return 0;
        dcAccess access(dc, nullptr); // the hollow brush paints nothing
        return access.ok[0] ? 1 : 0;
    }
    dcAccess access(dc, nullptr, true);
    if (!access.ok[0])
        return 0;
    fillTarget(access.target[0], rect->left, rect->top, rect->right, rect->bottom, pixel);
    return 1;
}

COLORREF GetPixel(HDC dc, int x, int y)
{
    dcAccess access(dc, nullptr);
    if (!access.ok[0])
        return CLR_INVALID;
    uint32_t* pixel = pixelAt(access.target[0], x, y);
    // A null pixel pointer means there is no pixel to read at that position, and the caller sees
    // CLR_INVALID, as for a bad context.
    return pixel ? colorrefFromPixel(*pixel) : CLR_INVALID;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color)
{
    dcAccess access(dc, nullptr);
    if (!access.ok[0])
        return CLR_INVALID;
    uint32_t* pixel = pixelAt(access.target[0], x, y);
    if (!pixel)
        return CLR_INVALID;
    *pixel = pixelFromColorref(color & 0xFFFFFF);
    // The pixel was written directly through the pointer, so the change has to be recorded here,
    // as SetBitmapBits does after its copy.
    noteChange(*access.target[0].surface);
    return color & 0xFFFFFF;
}
