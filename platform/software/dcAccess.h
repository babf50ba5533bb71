// Resolving device contexts to what drawing on them reaches: the surface,
// the origin and the clip rectangles, with every lock needed held for the
// life of a dcAccess (slots, then views, then surfaces, each pair in order).
#pragma once

#include "platform/software/gdiObjects.h"

struct drawTarget {
    gdiSurface* surface = nullptr;
    int32_t originX = 0;
    int32_t originY = 0;
    const RECT* clips = nullptr; // surface coordinates, inside the surface
    int32_t clipCount = 0;
    RECT whole{}; // the one clip of a memory context
};

// Locks one or two device contexts (b may be null or equal to a) and the
// surfaces they draw on. ok[i] says whether context i resolved to a target.
// Their stale pixels are cleared, but for a's when `aDrawnAlone`: the one
// drawing made through a then settles them itself (coverStalePixels), so a
// drawing over the whole surface never clears what it overwrites.
struct dcAccess {
    dcAccess(HDC a, HDC b, bool aDrawnAlone = false);
    ~dcAccess();
    dcAccess(const dcAccess&) = delete;
    dcAccess& operator=(const dcAccess&) = delete;

    bool ok[2] = {false, false};
    drawTarget target[2];
    gdiDc* dc[2] = {nullptr, nullptr};

private:
    gdiSlot* slots[2] = {nullptr, nullptr};
    gdiLock* viewLocks[2] = {nullptr, nullptr};
    gdiLock* surfaceLocks[2] = {nullptr, nullptr};
};

// Pixel work on locked targets; coordinates are the contexts' own, taken in
// 64-bit arithmetic so no size or position can overflow or reach outside.
void fillTarget(const drawTarget& target, int64_t left, int64_t top, int64_t right, int64_t bottom,
                uint32_t pixel);
void copyTarget(const drawTarget& destination, int64_t x, int64_t y, int64_t width, int64_t height,
                const drawTarget& source, int64_t sourceX, int64_t sourceY);
void stretchTarget(const drawTarget& destination, int64_t x, int64_t y, int64_t width, int64_t height,
                   const drawTarget& source, int64_t sourceX, int64_t sourceY, int64_t sourceWidth,
                   int64_t sourceHeight);
// The clip rectangle holding a point, as a pixel pointer; null outside.
uint32_t* pixelAt(const drawTarget& target, int64_t x, int64_t y);
