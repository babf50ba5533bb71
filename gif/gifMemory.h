// The allocation calls of the GIF layer. Every buffer the layer hands out or
// keeps (list elements, index buffers, the file buffer) comes from malloc and
// is released with free(); going through these wrappers lets the tests make
// any one allocation fail and so reach every out-of-memory path.
#pragma once

#include <cstddef>

// Returns true when the allocation of `size` bytes is to fail. Installed by
// tests only; null (the default) lets every allocation through.
typedef bool (*gifAllocationFilter)(size_t size);

// Installs `filter` (null removes it) and returns the one before.
gifAllocationFilter setGifAllocationFilter(gifAllocationFilter filter);

// malloc, calloc and realloc behind the filter; each returns null on failure
// and, like realloc, gifReallocate leaves the old block intact when it fails.
void* gifAllocate(size_t size);
void* gifAllocateZeroed(size_t size);
void* gifReallocate(void* block, size_t size);
// free(); null is allowed.
void gifRelease(void* block);
