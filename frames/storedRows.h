// The order an image's rows are stored in: interlaced images keep rows 0,
// 8, 16..; then 4, 12..; then 2, 6..; then 1, 3, 5..; others top to bottom.
#pragma once

#include <cstdint>
#include <span>

struct gifRowPass {
    uint32_t first;
    uint32_t step;
};

inline std::span<const gifRowPass> gifStoredRowPasses(bool interlaced)
{
    static constexpr gifRowPass interlacePasses[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    static constexpr gifRowPass plainPass[] = {{0, 1}};
    return interlaced ? std::span<const gifRowPass>(interlacePasses) : std::span<const gifRowPass>(plainPass);
}
