// Device contexts resolved to locked drawing targets, and the clipped pixel
// work (fill, copy, nearest-pixel stretch) done on them.
#include "platform/software/dcAccess.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

void sortPair(gdiLock** pair)
{
    if (pair[0] == pair[1])
        pair[1] = nullptr;
    if (pair[0] && pair[1] && pair[1] < pair[0])
        std::swap(pair[0], pair[1]);
}

bool intersect(const RECT& a, const RECT& b, RECT* out)
{
    out->left = std::max(a.left, b.left);
    out->top = std::max(a.top, b.top);
    out->right = std::min(a.right, b.right);
    out->bottom = std::min(a.bottom, b.bottom);
    return out->left < out->right && out->top < out->bottom;
}

// Brings a view context's clip list up to date with its view (both locked).
void refreshViewClips(gdiDc* dc, surfaceView* view)
{
    if (dc->effectiveVersion == view->version)
        return;
    dc->effectiveClips.clear();
    for (const RECT& visible : view->clips) {
        if (!dc->restricted) {
            dc->effectiveClips.push_back(visible);
            continue;
        }
        for (const RECT& own : dc->ownClips) {
            // Own clips are in context coordinates; they were clamped when set,
            // so adding the origin stays within 32 bits after clamping here.
            int64_t l = int64_t(own.left) + view->originX, t = int64_t(own.top) + view->originY;
            int64_t r = int64_t(own.right) + view->originX, b = int64_t(own.bottom) + view->originY;
            RECT moved{LONG(std::clamp<int64_t>(l, INT32_MIN, INT32_MAX)),
                       LONG(std::clamp<int64_t>(t, INT32_MIN, INT32_MAX)),
                       LONG(std::clamp<int64_t>(r, INT32_MIN, INT32_MAX)),
                       LONG(std::clamp<int64_t>(b, INT32_MIN, INT32_MAX))};
            RECT both;
            if (intersect(visible, moved, &both))
                dc->effectiveClips.push_back(both);
        }
    }
    dc->effectiveVersion = view->version;
}

} // namespace

dcAccess::dcAccess(HDC a, HDC b, bool aDrawnAlone)
{
    HDC handles[2] = {a, b};
    gdiHandleParts parts[2];
    bool shaped[2];
    for (int i = 0; i < 2; ++i)
        shaped[i] = decodeGdiHandle(handles[i], &parts[i]) &&
                    (parts[i].kind == gdiKind::memoryDc || parts[i].kind == gdiKind::viewDc);
    bool sameSlot = shaped[0] && shaped[1] && parts[0].index == parts[1].index;
    bool sameDc = sameSlot && parts[0].generation == parts[1].generation && parts[0].kind == parts[1].kind;
    if (sameSlot && !sameDc)
        shaped[1] = false; // at most one of them is live; never lock a slot twice
    int order[2] = {0, 1};
    if (shaped[0] && shaped[1] && parts[1].index < parts[0].index)
        std::swap(order[0], order[1]);
    for (int i : order) {
        if (!shaped[i] || (i == 1 && sameDc))
            continue;
        slots[i] = lockLiveSlot(handles[i], parts[i].kind, parts[i].kind, &parts[i]);
        if (slots[i])
            dc[i] = static_cast<gdiDc*>(slots[i]->object);
    }
    if (sameDc)
        dc[1] = dc[0];

    surfaceView* views[2] = {dc[0] ? dc[0]->view : nullptr, dc[1] ? dc[1]->view : nullptr};
    viewLocks[0] = views[0] ? &views[0]->lock : nullptr;
    viewLocks[1] = views[1] ? &views[1]->lock : nullptr;
    sortPair(viewLocks);
    for (gdiLock* lock : viewLocks)
        if (lock)
            lock->lock();

    for (int i = 0; i < 2; ++i) {
        gdiDc* context = dc[i];
        if (!context)
            continue;
        drawTarget& t = target[i];
        if (surfaceView* view = context->view) {
            if (view->destroyed || !view->target)
                continue;
            refreshViewClips(context, view);
            t.surface = view->target.get();
            t.originX = view->originX;
            t.originY = view->originY;
            t.clips = context->effectiveClips.data();
            t.clipCount = int32_t(context->effectiveClips.size());
        } else {
            if (!context->surface)
                continue;
            t.surface = context->surface.get();
            t.whole = RECT{0, 0, t.surface->width, t.surface->height};
            t.clips = &t.whole;
            t.clipCount = 1;
        }
        ok[i] = true;
    }
    surfaceLocks[0] = ok[0] ? &target[0].surface->lock : nullptr;
    surfaceLocks[1] = ok[1] ? &target[1].surface->lock : nullptr;
    sortPair(surfaceLocks);
    for (gdiLock* lock : surfaceLocks)
        if (lock)
            lock->lock();
    for (int i = 0; i < 2; ++i)
        if (ok[i] && !(i == 0 && aDrawnAlone))
            clearStalePixels(*target[i].surface);
}

dcAccess::~dcAccess()
{
    for (int i = 1; i >= 0; --i)
        if (surfaceLocks[i])
            surfaceLocks[i]->unlock();
    for (int i = 1; i >= 0; --i)
        if (viewLocks[i])
            viewLocks[i]->unlock();
    for (int i = 1; i >= 0; --i)
        if (slots[i])
            slots[i]->lock.unlock();
}

// ---- pixel work ----

namespace {

// A rectangle in surface coordinates, 64-bit.
struct span {
    int64_t left, top, right, bottom;
    bool empty() const { return left >= right || top >= bottom; }
};

span clipSpan(span a, const RECT& c)
{
    return span{std::max<int64_t>(a.left, c.left), std::max<int64_t>(a.top, c.top),
                std::min<int64_t>(a.right, c.right), std::min<int64_t>(a.bottom, c.bottom)};
}

// Stale pixels of a target about to have every pixel of `area` (surface
// coordinates) within its clips written: left alone when that reaches the
// whole surface, else cleared.
void settleBeforeDrawing(const drawTarget& target, const span& area)
{
    span drawn = target.clipCount == 1 ? clipSpan(area, target.clips[0]) : span{0, 0, 0, 0};
    coverStalePixels(*target.surface, drawn.left, drawn.top, drawn.right, drawn.bottom);
}

void fillSpan(gdiSurface* surface, const span& s, uint32_t pixel)
{
    int64_t width = s.right - s.left;
    uint32_t* row = surface->pixels + s.top * int64_t(surface->width) + s.left;
    for (int64_t y = s.top; y < s.bottom; ++y, row += surface->width) {
        if (width <= 4) {
            for (int64_t x = 0; x < width; ++x)
                row[x] = pixel;
        } else {
            std::fill_n(row, width, pixel);
        }
    }
}

} // namespace

void fillTarget(const drawTarget& target, int64_t left, int64_t top, int64_t right, int64_t bottom, uint32_t pixel)
{
    span area{left + target.originX, top + target.originY, right + target.originX, bottom + target.originY};
    if (area.empty())
        return;
    settleBeforeDrawing(target, area);
    for (int32_t i = 0; i < target.clipCount; ++i) {
        span s = clipSpan(area, target.clips[i]);
        if (!s.empty())
            fillSpan(target.surface, s, pixel);
    }
    noteChange(*target.surface);
}

namespace {

// Pixels of a source rectangle, read either straight from the surface or,
// when source and destination are the same surface, from a private copy so
// overlapping copies read what was there before. Plain fields set by
// readFrom: a copy of a few changed pixels is made on every animation tick,
// and clearing a struct of defaults first costs more than that copy.
struct sourceView {
    const uint32_t* pixels;
    int64_t pitch;
    int64_t baseX, baseY; // surface position of pixels[0]

    // Pixel (x, y) of the surface; (x, y) must lie within what was read.
    const uint32_t* at(int64_t x, int64_t y) const { return pixels + (y - baseY) * pitch + (x - baseX); }
};

// `readable` (surface coordinates, inside the surface) of the source: the
// surface itself, or its pixels copied into `copy`.
sourceView readFrom(const gdiSurface& source, const span& readable, bool privateCopy, std::vector<uint32_t>& copy)
{
    if (!privateCopy)
        return sourceView{source.pixels, source.width, 0, 0};
    int64_t w = readable.right - readable.left, h = readable.bottom - readable.top;
    copy.resize(size_t(w * h));
    for (int64_t y = 0; y < h; ++y)
        std::memcpy(&copy[size_t(y * w)], source.pixels + (readable.top + y) * source.width + readable.left,
                    size_t(w) * 4);
    return sourceView{copy.data(), w, readable.left, readable.top};
}

// The part of `wanted` (surface coordinates) that lies in the surface.
span withinSurface(const gdiSurface& surface, const span& wanted)
{
    return clipSpan(wanted, RECT{0, 0, surface.width, surface.height});
}

// One row of `count` pixels. Rows of a few pixels, as the changed part of
// a frame mostly has, are copied in place: a call into the library's
// memcpy, which first sorts out the size, costs more than they do.
inline void copyRow(uint32_t* to, const uint32_t* from, int64_t count)
{
    // Two copies of a fixed size, overlapping in the middle, cover any count
    // from one to twice their size; the rows never overlap each other.
    auto ends = [&](auto chunk) {
        decltype(chunk) first, last;
        std::memcpy(&first, from, sizeof first);
        std::memcpy(&last, from + count - sizeof last / 4, sizeof last);
        std::memcpy(to, &first, sizeof first);
        std::memcpy(to + count - sizeof last / 4, &last, sizeof last);
    };
    struct fourPixels {
        uint64_t half[2];
    };
    if (count > 8)
        std::memcpy(to, from, size_t(count) * 4);
    else if (count >= 4)
        ends(fourPixels{});
    else if (count >= 2)
        ends(uint64_t{});
    else
        *to = *from;
}

// Where a copy goes and what it reads, in surface coordinates.
struct copyPlace {
    int64_t x, y, width, height, sourceX, sourceY;
};

// Whether `record` is of a copy into `destination` made the same way: from
// the same source surface, at the same place, within the same clips.
bool madeTheSameWay(const gdiSurface::copyRecord& record, const drawTarget& destination, const copyPlace& place,
                    const gdiSurface& source)
{
    if (record.sourceSerial != source.serial || record.x != place.x || record.y != place.y ||
        record.width != place.width || record.height != place.height || record.sourceX != place.sourceX ||
        record.sourceY != place.sourceY || record.clipCount != destination.clipCount)
        return false;
    for (int32_t i = 0; i < record.clipCount; ++i) {
        const RECT &a = record.clips[i], &b = destination.clips[i];
        if (a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom)
            return false;
    }
    return true;
}

// The record of a copy made the same way, or (`found` false) the oldest
// one, which this copy takes over.
gdiSurface::copyRecord& recordFor(const drawTarget& destination, const copyPlace& place, const gdiSurface& source,
                                  bool* found)
{
    gdiSurface::copyRecord* oldest = &destination.surface->copies[0];
    for (gdiSurface::copyRecord& record : destination.surface->copies) {
        if (madeTheSameWay(record, destination, place, source)) {
            *found = true;
            return record;
        }
        if (record.count < oldest->count)
            oldest = &record;
    }
    *found = false;
    return *oldest;
}

// Whether nothing in `area` of `surface` changed since its changeCount was `count`.
bool untouchedSince(const gdiSurface& surface, uint64_t count, const RECT& area)
{
    const RECT changed = changesSince(surface, count);
    return changed.left >= changed.right || changed.top >= changed.bottom || changed.right <= area.left ||
           changed.left >= area.right || changed.bottom <= area.top || changed.top >= area.bottom;
}

// Records the copy just made (after its change was counted) in `record`,
// field by field: only the clips in use are written.
void remember(gdiSurface::copyRecord& record, const drawTarget& destination, const copyPlace& place,
              const gdiSurface& source, const RECT& reached)
{
    record.sourceSerial = source.serial;
    record.sourceCount = source.changeCount;
    record.count = destination.surface->changeCount;
    record.x = place.x, record.y = place.y, record.width = place.width, record.height = place.height;
    record.sourceX = place.sourceX, record.sourceY = place.sourceY;
    record.area = reached;
    record.clipCount = destination.clipCount;
    std::copy_n(destination.clips, destination.clipCount, record.clips);
}

RECT rectOf(const span& s) { return RECT{LONG(s.left), LONG(s.top), LONG(s.right), LONG(s.bottom)}; }

} // namespace

namespace {

// A copy from a DIB section that makes all of a surface no drawing has
// reached yet, this large or larger, goes around the cache: that is how a
// compositor painting in a section of its own keeps each frame it made,
// which is shown later rather than read at once, and whose bytes would
// only push the section and what the next frame is made from out of the
// cache. Other copies stay as they are: a new surface made by a copy from
// a device surface (a snapshot of the window) is read again soon, and its
// memory is often still in the cache. Below this size (a core's own cache)
// the frames of a load may all stay in the shared cache, where streaming
// them out measured slower.
constexpr size_t streamedCopyBytes = 1024 * 1024;

// memcpy, with the destination written past the cache (16-byte streaming
// stores where SSE2 is, everywhere on x86-64).
void copyPastTheCache(uint32_t* out, const uint32_t* in, size_t bytes)
{
#if defined(__SSE2__)
    auto* to = reinterpret_cast<uint8_t*>(out);
    const auto* from = reinterpret_cast<const uint8_t*>(in);
    const size_t head = (16 - (reinterpret_cast<uintptr_t>(to) & 15)) & 15;
    std::memcpy(to, from, head);
    size_t at = head;
    for (; at + 64 <= bytes; at += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + at), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + at + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + at + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + at + 48), d);
    }
    _mm_sfence(); // the streamed bytes are seen before the surface's lock is let go
    std::memcpy(to + at, from + at, bytes - at);
#else
    std::memcpy(out, in, bytes);
#endif
}

} // namespace

void copyTarget(const drawTarget& destination, int64_t x, int64_t y, int64_t width, int64_t height,
                const drawTarget& source, int64_t sourceX, int64_t sourceY)
{
    if (width <= 0 || height <= 0)
        return;
    int64_t dx = x + destination.originX, dy = y + destination.originY;
    int64_t sx = sourceX + source.originX, sy = sourceY + source.originY;
    const span readable = withinSurface(*source.surface, span{sx, sy, sx + width, sy + height});
    if (readable.empty())
        return;
    // The part of the destination whose source pixels exist.
    span area{readable.left - sx + dx, readable.top - sy + dy, readable.right - sx + dx,
              readable.bottom - sy + dy};
    gdiSurface* to = destination.surface;
    const bool untouched = to->changeCount == 0;
    settleBeforeDrawing(destination, area);
    const RECT reached = rectOf(area);
    // A copy within one surface, or through more clips than a record
    // holds, is not recorded (its change is counted as any other).
    gdiSurface::copyRecord* record = nullptr;
    const copyPlace place{dx, dy, width, height, sx, sy};
    if (source.surface != to && destination.clipCount <= gdiSurface::copyRecord::maxClips) {
        bool found = false;
        record = &recordFor(destination, place, *source.surface, &found);
        if (found && untouchedSince(*to, record->count, record->area)) {
            // The destination still holds what that copy left: only where
            // the source changed since can it differ (often nowhere: then
            // no pixel is read).
            RECT changed = changesSince(*source.surface, record->sourceCount);
            area = clipSpan(area, RECT{LONG(changed.left - sx + dx), LONG(changed.top - sy + dy),
                                       LONG(changed.right - sx + dx), LONG(changed.bottom - sy + dy)});
        }
    }
    RECT copied{0, 0, 0, 0};
    if (!area.empty()) {
        std::vector<uint32_t> copy;
        const sourceView from = readFrom(*source.surface, readable, source.surface == to, copy);
        for (int32_t i = 0; i < destination.clipCount; ++i) {
            span s = clipSpan(area, destination.clips[i]);
            if (s.empty())
                continue;
            const int64_t count = s.right - s.left;
            uint32_t* out = to->pixels + s.top * to->width + s.left;
            const uint32_t* in = from.at(s.left - dx + sx, s.top - dy + sy);
            if (count == to->width && count == from.pitch) {
                // Whole rows on both sides lie end to end: one copy, which the
                // library makes with its fastest way for large blocks.
                const size_t bytes = size_t(count) * 4 * size_t(s.bottom - s.top);
                if (untouched && source.surface->callerWritten && s.top == 0 && s.bottom == to->height &&
                    bytes >= streamedCopyBytes)
                    copyPastTheCache(out, in, bytes);
                else
                    std::memcpy(out, in, bytes);
            } else {
                for (int64_t row = s.top; row < s.bottom; ++row, out += to->width, in += from.pitch)
                    copyRow(out, in, count);
            }
            copied = RECT{LONG(area.left), LONG(area.top), LONG(area.right), LONG(area.bottom)};
        }
    }
    noteChange(*to, &copied);
    if (record)
        remember(*record, destination, place, *source.surface, reached);
}

void stretchTarget(const drawTarget& destination, int64_t x, int64_t y, int64_t width, int64_t height,
                   const drawTarget& source, int64_t sourceX, int64_t sourceY, int64_t sourceWidth,
                   int64_t sourceHeight)
{
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return;
    if (width == sourceWidth && height == sourceHeight) {
        copyTarget(destination, x, y, width, height, source, sourceX, sourceY);
        return;
    }
    int64_t dx = x + destination.originX, dy = y + destination.originY;
    int64_t sx = sourceX + source.originX, sy = sourceY + source.originY;
    const span readable = withinSurface(*source.surface, span{sx, sy, sx + sourceWidth, sy + sourceHeight});
    if (readable.empty())
        return;
    gdiSurface* to = destination.surface;
    std::vector<uint32_t> copy;
    const sourceView from = readFrom(*source.surface, readable, source.surface == to, copy);
    span area{dx, dy, dx + width, dy + height};
    for (int32_t i = 0; i < destination.clipCount; ++i) {
        span s = clipSpan(area, destination.clips[i]);
        for (int64_t row = s.top; row < s.bottom; ++row) {
            // Nearest source pixel: the one under the destination pixel's
            // top-left corner. Products stay far below 2^63: every factor is
            // below 2^32.
            int64_t srcRow = sy + (row - dy) * sourceHeight / height;
            if (srcRow < readable.top || srcRow >= readable.bottom)
                continue;
            const uint32_t* in = from.at(readable.left, srcRow);
            uint32_t* out = to->pixels + row * to->width;
            for (int64_t column = s.left; column < s.right; ++column) {
                int64_t srcColumn = sx + (column - dx) * sourceWidth / width;
                if (srcColumn >= readable.left && srcColumn < readable.right)
                    out[column] = in[srcColumn - readable.left];
            }
        }
    }
    noteChange(*to);
}

uint32_t* pixelAt(const drawTarget& target, int64_t x, int64_t y)
{
    x += target.originX;
    y += target.originY;
    for (int32_t i = 0; i < target.clipCount; ++i) {
        const RECT& c = target.clips[i];
        if (x >= c.left && x < c.right && y >= c.top && y < c.bottom)
            return target.surface->pixels + y * target.surface->width + x;
    }
    return nullptr;
}
