// The heap as a measuring program sees it: linking the countingAllocator
// library replaces the program's malloc family with one that counts the
// usable bytes of every live block and remembers the most ever live.
#pragma once

#include <cstdint>

// Bytes in live heap blocks now, and the most since the last reset (with the
// bytes beyond the heap, when a source of them is set, added at each count).
uint64_t heapBytesLive();
uint64_t heapBytesPeak();
// Starts the peak again from what is live now.
void resetHeapPeak();
// Memory the peak should see that is not in heap blocks (pixels in mappings
// of their own, say), read at every allocation; null counts the heap alone.
void setBytesBeyondHeap(uint64_t (*bytes)());
