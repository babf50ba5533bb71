// Allocation of surface pixels within the memory limits. Sizes are checked
// in 64-bit arithmetic before anything is allocated, and the allocation is
// one that fails by returning null, so no surface request can end the
// process.
#include <cstdlib>
#include <cstring>
#if defined(__linux__) && __has_include(<sys/mman.h>)
#include <sys/mman.h>
#define PELLANDOR_POPULATE_SURFACES 1
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
#endif

#include "platform/software/gdiObjects.h"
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

// A surface is written whole soon after it is made (a frame, a snapshot, a
// window), so its pages are asked for in one go rather than faulted in one
// at a time by the first copy: a load makes dozens of frames, and taking
// their pages one fault each cost a quarter of it. Up to a size that is
// surely written; a kernel that cannot do it leaves the pages to the faults.
constexpr uint64_t populateLimit = uint64_t(32) << 20;

namespace {

void populate(uintptr_t start, uint64_t bytes)
{
#if PELLANDOR_POPULATE_SURFACES
    uintptr_t end = (start + bytes) & ~uintptr_t(pageBytes - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
    (void)start;
    (void)bytes;
#endif
}

} // namespace

gdiSurface::~gdiSurface()
{
    std::free(allocation);
    bytesInUse.fetch_sub(byteCount, std::memory_order_relaxed);
}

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
    uint64_t slack = bytes >= alignThreshold ? pageBytes : 0;
    void* allocation = std::calloc(size_t(bytes + slack), 1);
    std::shared_ptr<gdiSurface> surface;
    if (allocation) {
        gdiSurface* raw = new (std::nothrow) gdiSurface;
        if (raw) {
            uintptr_t start = reinterpret_cast<uintptr_t>(allocation);
            if (slack)
                start = (start + pageBytes - 1) & ~uintptr_t(pageBytes - 1);
            raw->allocation = allocation;
            raw->pixels = reinterpret_cast<uint32_t*>(start);
            if (slack && bytes <= populateLimit)
                populate(start, bytes);
            raw->width = int32_t(width);
            raw->height = int32_t(height);
            raw->byteCount = bytes;
            surface.reset(raw);
            return surface;
        }
        std::free(allocation);
    }
    bytesInUse.fetch_sub(bytes, std::memory_order_relaxed);
    return nullptr;
}

void setSurfaceMemoryLimits(uint64_t perSurfaceBytes, uint64_t totalBytes)
{
    perSurfaceLimit.store(perSurfaceBytes, std::memory_order_relaxed);
    totalLimit.store(totalBytes, std::memory_order_relaxed);
}

uint64_t surfaceBytesInUse()
{
    return bytesInUse.load(std::memory_order_relaxed);
}
