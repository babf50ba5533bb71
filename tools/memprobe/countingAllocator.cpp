// malloc, calloc, realloc, free and the aligned allocations, defined in this
// program so that every block the component, the platform layer and the C++
// library ask for is counted (operator new comes here through malloc). The
// blocks themselves come from the C library's own entry points.
#include "tools/memprobe/countingAllocator.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace {
std::atomic<uint64_t> live{0};
std::atomic<uint64_t> peak{0};

void counted(void* block)
{
    if (!block)
        return;
    uint64_t now = live.fetch_add(malloc_usable_size(block), std::memory_order_relaxed) + malloc_usable_size(block);
    uint64_t high = peak.load(std::memory_order_relaxed);
    while (now > high && !peak.compare_exchange_weak(high, now, std::memory_order_relaxed))
        ;
}

void uncounted(void* block)
{
    if (block)
        live.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
}
} // namespace

uint64_t heapBytesLive() { return live.load(); }
uint64_t heapBytesPeak() { return peak.load(); }
void resetHeapPeak() { peak.store(live.load()); }

extern "C" {

void* malloc(size_t size)
{
    void* block = __libc_malloc(size);
    counted(block);
    return block;
}

void* calloc(size_t count, size_t size)
{
    void* block = __libc_calloc(count, size);
    counted(block);
    return block;
}

void* realloc(void* block, size_t size)
{
    size_t before = block ? malloc_usable_size(block) : 0;
    void* moved = __libc_realloc(block, size);
    if (moved) {
        live.fetch_sub(before, std::memory_order_relaxed);
        counted(moved);
    } else if (block && size == 0) {
        live.fetch_sub(before, std::memory_order_relaxed); // freed
    }
    return moved;
}

void free(void* block)
{
    uncounted(block);
    __libc_free(block);
}

void* memalign(size_t alignment, size_t size)
{
    void* block = __libc_memalign(alignment, size);
    counted(block);
    return block;
}

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** result, size_t alignment, size_t size)
{
    void* block = memalign(alignment, size);
    if (!block)
        return ENOMEM;
    *result = block;
    return 0;
}

void* valloc(size_t size) { return memalign(4096, size); }

void* pvalloc(size_t size) { return memalign(4096, (size + 4095) & ~size_t(4095)); }

} // extern "C"
