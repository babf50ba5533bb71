// The wording of a passed limit, shared by every layer that checks one.
#include "gif/gifLimits.h"

#include <algorithm>

std::string gifLimitPassed(const char* name, uint64_t bound, const std::string& what)
{
    return std::string("limit ") + name + " (" + std::to_string(bound) + ") passed: " + what;
}

std::string gifExtentText(uint64_t width, uint64_t height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

uint64_t gifDecodedPixelsAtMost(uint64_t width, uint64_t height, uint64_t dataBytes, uint8_t minimumCodeSize)
{
    const uint64_t pixels = width * height;
    const uint64_t narrowest = minimumCodeSize >= 1 ? std::min<uint64_t>(minimumCodeSize + 1u, 12) : 1;
    const uint64_t codes = dataBytes * 8 / narrowest;
    constexpr uint64_t longest = 65536;
    // 1 + 2 + ... + n while the strings can still grow, then `longest` a code.
    const uint64_t growing = std::min(codes, longest);
    const uint64_t bound = growing * (growing + 1) / 2 + (codes - growing) * longest;
    return std::min(pixels, bound);
}
