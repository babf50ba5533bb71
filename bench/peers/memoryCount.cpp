// The counting allocator behind memoryCount.h: every allocation function of
// the C library is replaced by one that forwards to the library's own entry
// point and adds the block's usable size to one counter; free takes it off
// again. Every surface is made with a heap allocation beside its pixels, so
// the peak, taken at each allocation, sees the surfaces too.
#include "bench/peers/memoryCount.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

#include "platform/software/surfaceAccess.h"

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {

std::atomic<int64_t> inUse{0};
std::atomic<int64_t> peak{0};

void counted(void* block)
{
    if (!block)
        return;
    int64_t size = int64_t(malloc_usable_size(block));
    int64_t now = inUse.fetch_add(size, std::memory_order_relaxed) + size + int64_t(surfaceBytesInUse());
    int64_t high = peak.load(std::memory_order_relaxed);
    while (now > high && !peak.compare_exchange_weak(high, now, std::memory_order_relaxed)) {
    }
}

void uncounted(void* block)
{
    if (block)
        inUse.fetch_sub(int64_t(malloc_usable_size(block)), std::memory_order_relaxed);
}

} // namespace

bool memoryCountAvailable() { return true; }
int64_t memoryInUse() { return inUse.load(std::memory_order_relaxed) + int64_t(surfaceBytesInUse()); }
int64_t memoryPeak() { return peak.load(std::memory_order_relaxed); }
void resetMemoryPeak() { peak.store(memoryInUse(), std::memory_order_relaxed); }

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
    if (moved || size == 0) {
        inUse.fetch_sub(int64_t(before), std::memory_order_relaxed);
        counted(moved);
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
