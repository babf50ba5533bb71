// The GIF layer's allocation wrappers and the tests' failure filter.
#include "gif/gifMemory.h"

#include <atomic>
#include <cstdlib>

namespace {
std::atomic<gifAllocationFilter> currentFilter{nullptr};

bool refused(size_t size)
{
    gifAllocationFilter filter = currentFilter.load(std::memory_order_relaxed);
    return filter && filter(size);
}
} // namespace

gifAllocationFilter setGifAllocationFilter(gifAllocationFilter filter) { return currentFilter.exchange(filter); }

void* gifAllocate(size_t size) { return refused(size) ? nullptr : std::malloc(size); }

void* gifAllocateZeroed(size_t size) { return refused(size) ? nullptr : std::calloc(size ? size : 1, 1); }

void* gifReallocate(void* block, size_t size) { return refused(size) ? nullptr : std::realloc(block, size); }

void gifRelease(void* block) { std::free(block); }
