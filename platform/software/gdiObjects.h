// Inside the software GDI: the handle table, surfaces, device contexts and
// views. A handle packs a slot index, the object kind and the slot's
// generation; a slot's word holds the live generation and kind (and, for a
// brush, its colour), so a brush is checked with one atomic load and any
// other object under its slot's lock. Lock order: device context slot, then
// bitmap slot or view, then surface; same-rank locks in address order.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/software/gdi.h"
#include "platform/software/gdiLock.h"
#include "platform/software/surfaceAccess.h"

enum class gdiKind : uint8_t {
    free = 0,
    bitmap = 1,
    brush = 2,
    hollowBrush = 3,
    memoryDc = 4,
    viewDc = 5,
};

uint64_t nextSurfaceSerial();

// Pixels of one bitmap; shared by the bitmap's handle and by the views and
// contexts that refer to it, freed with the last of them.
struct gdiSurface {
    virtual ~gdiSurface();
    gdiLock lock;
    uint32_t* pixels = nullptr; // guarded by lock
    void* allocation = nullptr; // what pixels lie in (they are aligned within it), when not in an arena
    bool inArena = false;       // pixels come from allocateArenaPixels (pixelArena.h)
    int32_t width = 0;
    int32_t height = 0;
    uint64_t byteCount = 0;
    // The first staleBytes bytes of pixels hold what an earlier surface left
    // there, yet stand for zero: they are cleared when first read or partly
    // written, and never when the first drawing covers the whole surface
    // (a frame made and painted over at once). Guarded by lock.
    uint64_t staleBytes = 0;
    uint64_t changeCount = 0; // guarded by lock
    // Where the last few changes lay (surface coordinates), change k at
    // recentChanges[k % recentChangeSlots] with its count (a change counted
    // without noteChange leaves no slot of its own, so it counts as covering
    // the whole surface): a copy made from this surface before them can
    // tell what it must copy again. Guarded by lock.
    static constexpr uint64_t recentChangeSlots = 4;
    struct recentChange {
        uint64_t count = 0;
        RECT area{};
    };
    recentChange recentChanges[recentChangeSlots] = {};
    // The last few copies into this surface and what they were made from:
    // while the source changed only within changesSince(source, sourceCount)
    // and this surface nowhere within the copy's `area`, the same copy again
    // needs only the source's changed pixels. A few, so that displayers
    // copying by turns into one screen each find their own. Guarded by lock.
    struct copyRecord {
        uint64_t sourceSerial = 0; // 0: none
        uint64_t sourceCount = 0;  // the source's changeCount when copied
        uint64_t count = 0;        // this surface's changeCount after the copy
        int64_t x = 0, y = 0, width = 0, height = 0, sourceX = 0, sourceY = 0; // surface coordinates
        RECT area{}; // what the copy reached, its clips aside (surface coordinates)
        static constexpr int32_t maxClips = 4;
        int32_t clipCount = 0;
        RECT clips[maxClips] = {};
    };
    static constexpr int32_t copyRecordSlots = 4;
    copyRecord copies[copyRecordSlots];
    // Tells surfaces apart, even one made where a freed one was.
    const uint64_t serial = nextSurfaceSerial();
    bool stock = false;
    // A DIB section's: the caller writes the pixels through a pointer of its
    // own, and tells of what it changed by drawing them onto themselves.
    bool callerWritten = false;
    // Slot index + 1 of the memory context holding the bitmap, 0 when none;
    // set under the bitmap's slot lock, cleared under the context's.
    std::atomic<uint32_t> selectedBy{0};
};

// Counts one change of `surface`'s pixels, made (under its lock) within
// `area` (surface coordinates; anywhere when null).
void noteChange(gdiSurface& surface, const RECT* area = nullptr);
// The bounding rectangle of every change since `surface`'s changeCount was
// `count` (empty when none; the whole surface when not known).
RECT changesSince(const gdiSurface& surface, uint64_t count);

// A new zero-filled surface, or null when it is too large, over the memory
// limits or cannot be allocated. Its pixels may be stale (staleBytes): every
// access clears them first, through clearStalePixels or coverStalePixels.
std::shared_ptr<gdiSurface> createSurface(int64_t width, int64_t height);
// Under the surface's lock, before its pixels are read or partly written:
// stale pixels become the zero they stand for.
void clearStalePixels(gdiSurface& surface);
// Under the surface's lock, before a drawing that writes every pixel of the
// rectangle [left, right) x [top, bottom) (surface coordinates): stale pixels
// need no clearing when that is the whole surface; otherwise they are cleared.
void coverStalePixels(gdiSurface& surface, int64_t left, int64_t top, int64_t right, int64_t bottom);

struct gdiEntry {
    virtual ~gdiEntry() = default;
};

struct gdiBitmap : gdiEntry {
    std::shared_ptr<gdiSurface> surface;
};

struct surfaceView {
    virtual ~surfaceView() = default;
    gdiLock lock;
    std::atomic<int32_t> references{1}; // the window system's, plus one per context
    void* owner = nullptr;
    // Guarded by lock:
    bool destroyed = false;
    std::shared_ptr<gdiSurface> target;
    int32_t originX = 0;
    int32_t originY = 0;
    std::vector<RECT> clips; // target coordinates, inside the target
    uint64_t version = 1;    // changes with every update
};

void releaseView(surfaceView* view);

struct gdiDc : gdiEntry {
    ~gdiDc() override;
    // Memory contexts: the selected bitmap.
    std::shared_ptr<gdiSurface> surface;
    HGDIOBJ bitmapHandle = nullptr;
    HGDIOBJ brushHandle = nullptr;
    // Window contexts: the view, the context's own restriction (context
    // coordinates) and its intersection with the view's clips, cached per
    // view version.
    surfaceView* view = nullptr;
    bool restricted = false;
    std::vector<RECT> ownClips;
    std::vector<RECT> effectiveClips;
    uint64_t effectiveVersion = 0;
};

struct gdiSlot {
    std::atomic<uint64_t> word{0};
    gdiLock lock;
    gdiEntry* object = nullptr; // guarded by lock
};

constexpr uint32_t gdiSlotCount = 1u << 16;
extern gdiSlot gdiSlots[gdiSlotCount];

struct gdiHandleParts {
    uint32_t index;
    gdiKind kind;
    uint32_t generation;
};

inline uint64_t gdiSlotWord(uint32_t generation, gdiKind kind, uint32_t payload)
{
    return (uint64_t(generation) << 32) | (uint64_t(kind) << 24) | (payload & 0xFFFFFFu);
}

// Decodes a handle; false for anything that is not shaped like one of ours.
inline bool decodeGdiHandle(const void* handle, gdiHandleParts* parts)
{
    uint64_t value = uint64_t(reinterpret_cast<uintptr_t>(handle));
    if ((value & 0xF) != 0x5 || ((value >> 24) & 0xFF) != 0xA7)
        return false;
    parts->index = uint32_t((value >> 4) & 0xFFFF);
    parts->kind = gdiKind((value >> 20) & 0xF);
    parts->generation = uint32_t(value >> 32);
    return true;
}

inline void* encodeGdiHandle(uint32_t index, gdiKind kind, uint32_t generation)
{
    uint64_t value = (uint64_t(generation) << 32) | (uint64_t(0xA7) << 24) | (uint64_t(kind) << 20) |
                     (uint64_t(index) << 4) | 0x5;
    return reinterpret_cast<void*>(uintptr_t(value));
}

// The colour of a live brush handle (0x00RRGGBB); false for anything else,
// and for the hollow brush, which paints nothing.
inline bool lookupBrushColour(HBRUSH brush, uint32_t* colour)
{
    gdiHandleParts parts;
    if (!decodeGdiHandle(brush, &parts) || parts.kind != gdiKind::brush)
        return false;
    uint64_t word = gdiSlots[parts.index].word.load(std::memory_order_acquire);
    if ((word >> 24) != ((uint64_t(parts.generation) << 8) | uint64_t(gdiKind::brush)))
        return false;
    *colour = uint32_t(word & 0xFFFFFF);
    return true;
}

// Locks the slot of a live handle whose kind is one of `kindA`/`kindB` and
// returns it; null (nothing locked) otherwise.
gdiSlot* lockLiveSlot(const void* handle, gdiKind kindA, gdiKind kindB, gdiHandleParts* parts);

// The surface of a live bitmap handle, kept alive by the returned pointer;
// null for anything else.
std::shared_ptr<gdiSurface> pinBitmapSurface(const void* bitmap);

// A new handle for `object` (taken over) of `kind`; null when the table is full.
void* addGdiObject(gdiKind kind, gdiEntry* object, uint32_t payload);
// Retires the handle of a locked live slot and returns its object, which the
// caller deletes after unlocking.
gdiEntry* retireLockedSlot(gdiSlot* slot, const gdiHandleParts& parts);

void ensureStockObjects();
HGDIOBJ stockBitmapHandle();
HGDIOBJ stockBrushHandle(int index);
