// The allocation calls of the GIF layer. Every buffer the layer hands out or
// keeps (list elements, index buffers, the file buffer) comes from these
// calls and goes back through gifRelease, never free(): a large block (index
// buffers, the decoder's output, the parse's part blocks) comes from the
// pixel arenas, whose huge pages fault in once per 2 MiB and are kept from
// load to load, so a load takes no fresh pages that the load before gave
// back. Going through these wrappers also lets the tests make any one
// allocation fail and so reach every out-of-memory path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

// Returns true when the allocation of `size` bytes is to fail. Installed by
// tests only; null (the default) lets every allocation through.
typedef bool (*gifAllocationFilter)(size_t size);

// Installs `filter` (null removes it) and returns the one before.
gifAllocationFilter setGifAllocationFilter(gifAllocationFilter filter);

// Blocks of at least this many bytes come from the arenas when they can.
constexpr size_t gifLargeBlockBytes = size_t(64) << 10;

// As malloc, calloc and realloc, behind the filter; each returns null on
// failure and, like realloc, gifReallocate leaves the old block intact when
// it fails.
void* gifAllocate(size_t size);
void* gifAllocateZeroed(size_t size);
void* gifReallocate(void* block, size_t size);
// Gives back a block of the calls above; null is allowed.
void gifRelease(void* block);

// The bytes of the large blocks live now (whole pages), which the heap's
// own counts do not see.
uint64_t gifLargeBytesInUse();

// A standard allocator over gifAllocate and gifRelease, for the large
// buffers a container keeps (a canvas).
template <typename T>
struct gifBlockAllocator {
    using value_type = T;
    gifBlockAllocator() = default;
    template <typename U>
    gifBlockAllocator(const gifBlockAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t count)
    {
        if (count > SIZE_MAX / sizeof(T))
            throw std::bad_alloc();
        if (void* block = gifAllocate(count * sizeof(T)))
            return static_cast<T*>(block);
        throw std::bad_alloc();
    }
    void deallocate(T* block, size_t) noexcept { gifRelease(block); }
    template <typename U>
    bool operator==(const gifBlockAllocator<U>&) const noexcept
    {
        return true;
    }
};
