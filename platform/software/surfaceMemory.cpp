// Allocation of surface pixels within the memory limits. Sizes are checked
// in 64-bit arithmetic before anything is allocated, and the allocation is
// one that fails by returning null, so no surface request can end the
// process.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/software/gdiObjects.h"
#include "platform/core/pixelArena.h"
#include "platform/software/surfaceAccess.h"

namespace {

std::atomic<uint64_t> perSurfaceLimit{uint64_t(256) << 20};
std::atomic<uint64_t> totalLimit{uint64_t(2) << 30};
std::atomic<uint64_t> bytesInUse{0};

bool reserveBytes(uint64_t bytes)
{
    uint64_t used = bytesInUse.load(std::memory_order_relaxed);
    do {
        if (used > totalLimit.load(std::memory_order_relaxed) ||
            bytes > totalLimit.load(std::memory_order_relaxed) - used)
            return false;
    } while (!bytesInUse.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
    return true;
}

} // namespace

// Large surfaces start on a page boundary: copies between two of them then
// see source and destination at the same offset within a page, which spares
// memcpy the stalls it suffers when the destination runs a little ahead of
// the source modulo 4096 (a 640x480 copy took ten times as long).
constexpr uint64_t pageBytes = 4096;
constexpr uint64_t alignThreshold = 64 * 1024;

gdiSurface::~gdiSurface()
{
    if (inArena)
        releaseArenaPixels(pixels, byteCount);
    else
        std::free(allocation);
    bytesInUse.fetch_sub(byteCount, std::memory_order_relaxed);
}

namespace {

// The surface record around pixels that are zero-filled or, once the caller
// sets staleBytes, stand for zero.
std::shared_ptr<gdiSurface> surfaceOver(uint32_t* pixels, void* allocation, bool inArena, int64_t width,
                                        int64_t height, uint64_t bytes)
{
    gdiSurface* raw = new (std::nothrow) gdiSurface;
    if (!raw)
        return nullptr;
    raw->allocation = allocation;
    raw->inArena = inArena;
    raw->pixels = pixels;
    raw->width = int32_t(width);
    raw->height = int32_t(height);
    raw->byteCount = bytes;
    return std::shared_ptr<gdiSurface>(raw);
}

} // namespace

std::shared_ptr<gdiSurface> createSurface(int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX)
        return nullptr;
    uint64_t pixelCount = uint64_t(width) * uint64_t(height); // below 2^62
    if (pixelCount > perSurfaceLimit.load(std::memory_order_relaxed) / 4)
        return nullptr;
    uint64_t bytes = pixelCount * 4;
    if (!reserveBytes(bytes))
        return nullptr;
    if (bytes >= pixelArenaThreshold && pixelArenaAvailable()) {
        uint64_t stale = 0;
        if (void* pixels = takeArenaPixels(bytes, &stale)) {
            if (auto surface = surfaceOver(static_cast<uint32_t*>(pixels), nullptr, true, width, height, bytes)) {
                surface->staleBytes = std::min(stale, bytes);
                return surface;
            }
            releaseArenaPixels(pixels, bytes);
        }
        bytesInUse.fetch_sub(bytes, std::memory_order_relaxed);
        return nullptr;
    }
    uint64_t slack = bytes >= alignThreshold ? pageBytes : 0;
    if (void* allocation = std::calloc(size_t(bytes + slack), 1)) {
        uintptr_t start = reinterpret_cast<uintptr_t>(allocation);
        if (slack)
            start = (start + pageBytes - 1) & ~uintptr_t(pageBytes - 1);
        if (auto surface =
                surfaceOver(reinterpret_cast<uint32_t*>(start), allocation, false, width, height, bytes))
            return surface;
        std::free(allocation);
    }
    bytesInUse.fetch_sub(bytes, std::memory_order_relaxed);
    return nullptr;
}

void clearStalePixels(gdiSurface& surface)
{
    if (surface.staleBytes == 0)
        return;
    std::memset(surface.pixels, 0, size_t(surface.staleBytes));
    surface.staleBytes = 0;
}

void coverStalePixels(gdiSurface& surface, int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    if (surface.staleBytes == 0)
        return;
    if (left <= 0 && top <= 0 && right >= surface.width && bottom >= surface.height)
        surface.staleBytes = 0;
    else
        clearStalePixels(surface);
}

void setSurfaceMemoryLimits(uint64_t perSurfaceBytes, uint64_t totalBytes)
{
    perSurfaceLimit.store(perSurfaceBytes, std::memory_order_relaxed);
    totalLimit.store(totalBytes, std::memory_order_relaxed);
}

uint64_t surfaceBytesInUse() { return bytesInUse.load(std::memory_order_relaxed); }

uint64_t nextSurfaceSerial()
{
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void noteChange(gdiSurface& surface, const RECT* area)
{
    const RECT whole{0, 0, surface.width, surface.height};
    ++surface.changeCount;
    surface.recentChanges[surface.changeCount % gdiSurface::recentChangeSlots] = {surface.changeCount,
                                                                                  area ? *area : whole};
}

RECT changesSince(const gdiSurface& surface, uint64_t count)
{
    const RECT whole{0, 0, surface.width, surface.height};
    if (count > surface.changeCount || surface.changeCount - count > gdiSurface::recentChangeSlots)
        return whole;
    RECT bounds{0, 0, 0, 0};
    for (uint64_t k = count + 1; k <= surface.changeCount; ++k) {
        const gdiSurface::recentChange& change = surface.recentChanges[k % gdiSurface::recentChangeSlots];
        if (change.count != k)
            return whole;
        const RECT& r = change.area;
        if (r.left >= r.right || r.top >= r.bottom)
            continue;
        if (bounds.left >= bounds.right || bounds.top >= bounds.bottom)
            bounds = r;
        else
            bounds = RECT{std::min(bounds.left, r.left), std::min(bounds.top, r.top),
                          std::max(bounds.right, r.right), std::max(bounds.bottom, r.bottom)};
    }
    return bounds;
}
