// The colour-table lookup of 8-bit images: every vector way this processor
// has gives what the plain loop gives, at every length around its vector
// widths and for indices below 16 (where the byte shuffles apply), below 32
// (where whole colours are permuted), mixed, and all 256.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/software/paletteRows.h"

TEST(paletteRowsTest, everyWayHereGivesWhatThePlainLoopGives)
{
    uint32_t table[256];
    for (uint32_t i = 0; i < 256; ++i)
        table[i] = (i * 0x010305u + 0x00203040u) & 0x00FFFFFFu;
    const paletteRows rows(table);

    std::mt19937 random(7);
    struct indexKind {
        const char* name;
        uint32_t below;
    };
    for (const indexKind kind : {indexKind{"below 16", 16}, indexKind{"below 32", 32}, indexKind{"any", 256}}) {
        for (int64_t count : {0, 1, 7, 8, 15, 31, 32, 33, 63, 64, 65, 100, 127, 128, 129, 300}) {
            std::vector<uint8_t> indices(size_t(count) + 1);
            for (uint8_t& index : indices)
                index = uint8_t(random() % kind.below);
            // One index past 31 in an otherwise small stretch.
            if (count > 40)
                indices[40] = 200;
            std::vector<uint32_t> expected(size_t(count) + 1, 0xDEADBEEF);
            for (int64_t i = 0; i < count; ++i)
                expected[size_t(i)] = table[indices[size_t(i)]];
            for (const paletteRowsNamedWay& way : paletteRowsWaysHere()) {
                SCOPED_TRACE(std::string(way.name) + ", " + kind.name + ", " + std::to_string(count));
                std::vector<uint32_t> out(size_t(count) + 1, 0xDEADBEEF);
                way.convert(rows, out.data(), indices.data(), count);
                EXPECT_EQ(out, expected); // the pixel past the end untouched too
            }
        }
    }
}
