// Prefaulting a buffer's pages is a hint that changes no byte: the bytes
// already written around and inside the range keep their values, whatever
// the range's alignment and length, in fresh storage and in storage the
// heap held before, and the storage can be written whole afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/core/pagePrefault.h"

namespace {

struct prefaultRange {
    const char* name;
    std::size_t offset; // from the buffer's start
    std::size_t length;
};

class pagePrefault : public ::testing::TestWithParam<prefaultRange> { };

uint8_t patternAt(std::size_t i) { return uint8_t(i * 131 + 7); }

TEST_P(pagePrefault, keepsEveryByteAndLeavesTheBufferWritable)
{
    const prefaultRange range = GetParam();
    const std::size_t size = std::size_t(1) << 20;
    for (int round = 0; round < 2; ++round) { // fresh storage, then storage the heap held
        std::vector<uint8_t> buffer(size);
        for (std::size_t i = 0; i < size; ++i)
            buffer[i] = patternAt(i);
        prefaultFreshForWriting(buffer.data() + range.offset, range.length);
        for (std::size_t i = 0; i < size; ++i)
            ASSERT_EQ(buffer[i], patternAt(i)) << range.name << ": byte " << i;

        std::vector<uint8_t> fresh;
        fresh.reserve(size);
        prefaultFreshForWriting(fresh.data() + range.offset, range.length);
        fresh.assign(buffer.begin(), buffer.end());
        EXPECT_EQ(std::memcmp(fresh.data(), buffer.data(), size), 0) << range.name;
    }
}

INSTANTIATE_TEST_SUITE_P(ranges, pagePrefault,
                         ::testing::Values(prefaultRange{"whole", 0, std::size_t(1) << 20},
                                           prefaultRange{"unaligned both ends", 4095, 300001},
                                           prefaultRange{"within one page", 10, 100},
                                           prefaultRange{"empty", 64, 0},
                                           prefaultRange{"tail only", (std::size_t(1) << 20) - 5000, 5000}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

} // namespace
