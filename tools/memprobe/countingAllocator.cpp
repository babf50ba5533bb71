// malloc, calloc, realloc, free and the aligned allocations, defined in the
// program that links this library so that every block the component, the
// platform layer and the C++ library ask for is counted (operator new comes
// here through malloc). The blocks themselves come from the C library's own
// entry points. memprobe and peerBench both measure with it.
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
std::atomic<uint64_t (*)()> beyondHeap{nullptr};

uint64_t bytesBeyondHeap()
{
    uint64_t (*bytes)() = beyondHeap.load(std::memory_order_relaxed);
    return bytes ? bytes() : 0;
}

void counted(void* block)
{
    if (!block)
        return;
    uint64_t size = malloc_usable_size(block);
    uint64_t now = live.fetch_add(size, std::memory_order_relaxed) + size + bytesBeyondHeap();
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
void resetHeapPeak() { peak.store(live.load() + bytesBeyondHeap()); }
void setBytesBeyondHeap(uint64_t (*bytes)()) { beyondHeap.store(bytes); }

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
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* block = memalign(alignment, size);
    if (!block)
        return ENOMEM;
    *result = block;
    return 0;
}

void* valloc(size_t size) { return memalign(4096, size); }

void* pvalloc(size_t size) { return memalign(4096, (size + 4095) & ~size_t(4095)); }

void* reallocarray(void* block, size_t count, size_t size)
{
    size_t bytes;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(block, bytes);
}

} // extern "C"
