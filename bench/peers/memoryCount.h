// Bytes of memory in use: the heap, counted by this executable's own malloc,
// calloc, realloc and free (which hand the work to the C library's), plus
// the pixels of live surfaces, which may lie in mappings of their own. The
// memory benchmark reads the peak reached while a displayer loads. Not
// available in sanitizer builds, whose runtimes own malloc.
#pragma once

#include <cstdint>

bool memoryCountAvailable();
// Usable bytes of live heap blocks plus the bytes of live surfaces.
int64_t memoryInUse();
// The highest memoryInUse seen at an allocation since the last resetMemoryPeak.
int64_t memoryPeak();
void resetMemoryPeak();
