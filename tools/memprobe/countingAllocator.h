// The heap as memprobe sees it: the malloc family of this program counts
// the usable bytes of every live block and remembers the most ever live.
#pragma once

#include <cstdint>

// Bytes in live heap blocks now, and the most since the last reset.
uint64_t heapBytesLive();
uint64_t heapBytesPeak();
// Starts the peak again from what is live now.
void resetHeapPeak();
