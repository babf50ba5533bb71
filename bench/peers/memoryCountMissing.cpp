// Sanitizer builds: their runtimes own malloc, so nothing is counted.
#include "bench/peers/memoryCount.h"

bool memoryCountAvailable() { return false; }
int64_t memoryInUse() { return 0; }
int64_t memoryPeak() { return 0; }
void resetMemoryPeak() { }
