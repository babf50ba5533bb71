// Bytes of heap in use, counted by this executable's own malloc, calloc,
// realloc and free (which hand the work to the C library's): the memory
// benchmark reads the peak reached while a displayer loads. Not available in
// sanitizer builds, whose runtimes own malloc.
#pragma once

#include <cstdint>

bool heapCountAvailable();
// Bytes currently allocated (usable sizes of live blocks).
int64_t heapBytesInUse();
// The highest heapBytesInUse since the last resetHeapPeak.
int64_t heapPeakBytes();
void resetHeapPeak();
