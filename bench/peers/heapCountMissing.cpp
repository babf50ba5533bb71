// Sanitizer builds: their runtimes own malloc, so nothing is counted.
#include "bench/peers/heapCount.h"

bool heapCountAvailable() { return false; }
int64_t heapBytesInUse() { return 0; }
int64_t heapPeakBytes() { return 0; }
void resetHeapPeak() {}
