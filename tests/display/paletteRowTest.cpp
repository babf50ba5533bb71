// The row painter the compositor paints images with: any stretch of a row,
// through the image's palette, over what is there when the image has a
// transparent index, and nothing outside the stretch.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "frames/paletteRow.h"

namespace {

TEST(paletteRow, paintsAStretchOfARowThroughThePalette)
{
    uint32_t palette[256];
    for (uint32_t i = 0; i < 256; ++i)
        palette[i] = 0xFF000000u | (0x00010203u * (i + 1));
    const paletteRows lookup(palette);
    std::mt19937 random(7);
    constexpr size_t rowLength = 200;
    std::vector<uint8_t> indices(rowLength);
    for (uint8_t& index : indices)
        index = uint8_t(random() % 6 == 0 ? 5 : random() % 16);
    for (const bool transparent : {false, true}) {
        for (const size_t first : {size_t(0), size_t(3), size_t(64)}) {
            for (const size_t count : {size_t(0), size_t(1), size_t(13), size_t(70), rowLength - 64}) {
                SCOPED_TRACE(std::string(transparent ? "over, " : "opaque, ") + std::to_string(first) + " + " +
                             std::to_string(count));
                std::vector<uint32_t> row(rowLength, 0xEEEEEEEEu);
                std::vector<uint32_t> expected = row;
                for (size_t i = first; i < first + count; ++i)
                    if (!transparent || indices[i] != 5)
                        expected[i] = palette[indices[i]];
                const gifRowPainter painter{&lookup, transparent, 5};
                painter.paint(row.data() + first, indices.data() + first, uint32_t(count));
                EXPECT_EQ(row, expected);
            }
        }
    }
}

} // namespace
