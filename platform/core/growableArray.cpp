// The fatal failure of the growable array: an index outside its elements.
#include "platform/core/growableArray.h"

#include <cinttypes>
#include <cstdio>

void growableArrayInvalidArgument(int64_t index, uint32_t size)
{
    std::fprintf(stderr, "growableArray: invalid argument: index %" PRId64 " outside size %u\n", index, size);
    std::abort();
}
