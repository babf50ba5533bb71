// Faulting in a fresh buffer's pages in one call (see pagePrefault.h), where
// the system offers it (Linux 5.14 and later); elsewhere nothing is done.
#include "platform/core/pagePrefault.h"

#include <atomic>
#include <cstdint>

#if defined(__linux__) && __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

#if defined(MADV_POPULATE_WRITE)

namespace {
// Set once a buffer is found backed: from then on the heap reuses pages it
// holds, and asking would cost a call for nothing.
std::atomic<bool> heapHoldsPages{false};
} // namespace

void prefaultFreshForWriting(void* start, std::size_t bytes)
{
    if (heapHoldsPages.load(std::memory_order_relaxed))
        return;
    constexpr std::uintptr_t page = 4096;
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(start) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(page - 1);
    if (end <= first)
        return;
    unsigned char backed = 0;
    if (mincore(reinterpret_cast<void*>(first), page, &backed) != 0)
        return;
    if (backed & 1) {
        heapHoldsPages.store(true, std::memory_order_relaxed);
        return;
    }
    madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE); // a hint: failure is harmless
}

#else

void prefaultFreshForWriting(void*, std::size_t) { }

#endif
