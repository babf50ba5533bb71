// The incremental decoder's held bytes: grown to twice their size when a
// piece does not fit, so a stream appended in small pieces is reallocated
// a logarithmic number of times.
#include "pellandor/streamBytes.h"

#include <algorithm>
#include <cstring>

#include "gif/gifMemory.h"

namespace pellandor {

namespace {
constexpr std::size_t smallestBlock = 4096;
}

streamBytes::~streamBytes() { gifRelease(block); }

bool streamBytes::append(const std::uint8_t* bytes, std::size_t length)
{
    if (length > SIZE_MAX - used)
        return false;
    if (used + length > capacity) {
        const std::size_t grown =
            std::max({used + length, capacity > SIZE_MAX / 2 ? SIZE_MAX : capacity * 2, smallestBlock});
        auto* larger = static_cast<std::uint8_t*>(gifReallocate(block, grown));
        if (!larger)
            return false;
        block = larger;
        capacity = grown;
    }
    std::memcpy(block + used, bytes, length);
    used += length;
    return true;
}

void streamBytes::dropFront(std::size_t length)
{
    length = std::min(length, used);
    if (length < used)
        std::memmove(block, block + length, used - length);
    used -= length;
}

} // namespace pellandor
