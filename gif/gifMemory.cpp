// The GIF layer's allocation wrappers and the tests' failure filter. Blocks
// of at least gifLargeBlockBytes come from the pixel arenas (huge pages, and
// pages kept from load to load) with a header giving their size; any other
// block, and any block when the arenas cannot be had, from malloc.
#include "gif/gifMemory.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/memoryCalls.h"

namespace {
std::atomic<gifAllocationFilter> currentFilter{nullptr};
std::atomic<uint64_t> largeBytes{0};

// Room before the caller's bytes for the block's size, keeping the caller's
// bytes 64-byte aligned.
constexpr size_t headerBytes = 64;
constexpr uint64_t pageBytes = 4096;

bool refused(size_t size)
{
    gifAllocationFilter filter = currentFilter.load(std::memory_order_relaxed);
    return filter && filter(size);
}

uint64_t pagesOf(uint64_t usable) { return (usable + headerBytes + pageBytes - 1) / pageBytes * pageBytes; }

uint8_t* baseOf(void* block) { return static_cast<uint8_t*>(block) - headerBytes; }

uint64_t usableOf(void* block)
{
    uint64_t usable;
    std::memcpy(&usable, baseOf(block), sizeof usable);
    return usable;
}

void setUsable(uint8_t* base, uint64_t usable) { std::memcpy(base, &usable, sizeof usable); }

// A large block from the arenas, or null (too small, or no arena memory).
void* largeBlock(size_t size, bool zeroed)
{
    if (size < gifLargeBlockBytes || !pixelArenaAvailable())
        return nullptr;
    uint64_t stale = 0;
    uint8_t* base = static_cast<uint8_t*>(zeroed ? allocateArenaPixels(size + headerBytes)
                                                 : takeArenaPixels(size + headerBytes, &stale));
    if (!base)
        return nullptr;
    setUsable(base, size);
    largeBytes.fetch_add(pagesOf(size), std::memory_order_relaxed);
    return base + headerBytes;
}

void releaseLarge(void* block)
{
    const uint64_t pages = pagesOf(usableOf(block));
    releaseArenaPixels(baseOf(block), pages);
    largeBytes.fetch_sub(pages, std::memory_order_relaxed);
}

// A large block resized: in place while its pages hold `size` (the pages
// past it given back), else moved.
void* resizeLarge(void* block, size_t size)
{
    const uint64_t pages = pagesOf(usableOf(block));
    if (size >= gifLargeBlockBytes && pagesOf(size) <= pages) {
        const uint64_t kept = pagesOf(size);
        if (kept < pages) {
            releaseArenaPixels(baseOf(block) + kept, pages - kept);
            largeBytes.fetch_sub(pages - kept, std::memory_order_relaxed);
        }
        setUsable(baseOf(block), size);
        return block;
    }
    void* moved = largeBlock(size, false);
    if (!moved)
        moved = std::malloc(size ? size : 1);
    if (!moved)
        return nullptr;
    std::memcpy(moved, block, size_t(std::min<uint64_t>(size, usableOf(block))));
    releaseLarge(block);
    return moved;
}
} // namespace

gifAllocationFilter setGifAllocationFilter(gifAllocationFilter filter) { return currentFilter.exchange(filter); }

void* gifAllocate(size_t size)
{
    if (refused(size))
        return nullptr;
    if (void* block = largeBlock(size, false))
        return block;
    return std::malloc(size);
}

void* gifAllocateZeroed(size_t size)
{
    if (refused(size))
        return nullptr;
    if (void* block = largeBlock(size, true))
        return block;
    return std::calloc(size ? size : 1, 1);
}

void* gifReallocate(void* block, size_t size)
{
    if (refused(size))
        return nullptr;
    if (!block)
        return gifAllocate(size);
    return inPixelArena(block) ? resizeLarge(block, size) : std::realloc(block, size);
}

void gifRelease(void* block)
{
    if (inPixelArena(block))
        releaseLarge(block);
    else
        std::free(block);
}

uint64_t gifLargeBytesInUse() { return largeBytes.load(std::memory_order_relaxed); }
