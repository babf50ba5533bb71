// memoryCount.h over the countingAllocator library, which replaces the
// program's malloc family. Every surface is made with a heap allocation
// beside its pixels, so a peak that adds the surfaces' bytes at each
// allocation sees them too, wherever their pixels lie.
#include "bench/peers/memoryCount.h"

#include "gif/gifMemory.h"
#include "platform/software/surfaceAccess.h"
#include "tools/memprobe/countingAllocator.h"

namespace {
// Surfaces and the GIF layer's large blocks lie in the pixel arenas, beside the heap.
uint64_t bytesBeyondHeap() { return surfaceBytesInUse() + gifLargeBytesInUse(); }
const bool surfacesCounted = (setBytesBeyondHeap(&bytesBeyondHeap), true);
} // namespace

bool memoryCountAvailable() { return surfacesCounted; }
int64_t memoryInUse() { return int64_t(heapBytesLive()) + int64_t(bytesBeyondHeap()); }
int64_t memoryPeak() { return int64_t(heapBytesPeak()); }
void resetMemoryPeak() { resetHeapPeak(); }
