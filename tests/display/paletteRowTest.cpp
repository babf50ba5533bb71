// The palette row painters: the tables of two and four pixels per entry paint
// exactly what one lookup per pixel paints, over every row length around the
// groups of eight and with the transparent index anywhere in them.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "frames/paletteRow.h"

namespace {

// `indices` painted by `paint` over a row of 0xEEEEEEEE, with one pixel past
// the end that must stay so.
template <typename Paint>
std::vector<uint32_t> painted(const std::vector<uint8_t>& indices, Paint paint)
{
    std::vector<uint32_t> row(indices.size() + 1, 0xEEEEEEEEu);
    paint(row.data(), indices.data(), indices.size());
    return row;
}

TEST(paletteRow, widerTablesPaintWhatSingleLookupsPaint)
{
    uint32_t palette[256];
    for (uint32_t i = 0; i < 256; ++i)
        palette[i] = 0x01000000u * i + 0x00010203u * (i + 1);
    palettePairTable pairs;
    paletteQuadTable quads;
    buildPairTable(palette, pairs);
    buildQuadTable(palette, quads);
    std::mt19937 random(7);
    for (uint32_t colours : {4u, 16u}) {
        for (size_t count = 0; count <= 40; ++count) {
            for (int transparentEvery : {0, 1, 3, 9}) {
                SCOPED_TRACE(std::to_string(colours) + " colours, " + std::to_string(count) + " pixels, every " +
                             std::to_string(transparentEvery));
                const uint8_t transparentIndex = uint8_t(colours - 1);
                std::vector<uint8_t> indices(count);
                for (size_t i = 0; i < count; ++i)
                    indices[i] = transparentEvery && i % size_t(transparentEvery) == 0
                                     ? transparentIndex
                                     : uint8_t(random() % (colours - 1));
                auto plain = [&](uint32_t* to, const uint8_t* from, size_t n) {
                    paintPaletteRow(to, from, n, palette);
                };
                auto plainOver = [&](uint32_t* to, const uint8_t* from, size_t n) {
                    paintPaletteRowOver(to, from, n, palette, transparentIndex);
                };
                auto byPairs = [&](uint32_t* to, const uint8_t* from, size_t n) {
                    paintRowWith(to, from, n, palette, palettePairLookup{&pairs});
                };
                auto byPairsOver = [&](uint32_t* to, const uint8_t* from, size_t n) {
                    paintRowOverWith(to, from, n, palette, transparentIndex, palettePairLookup{&pairs});
                };
                EXPECT_EQ(painted(indices, byPairs), painted(indices, plain));
                EXPECT_EQ(painted(indices, byPairsOver), painted(indices, plainOver));
                if (colours == 4) {
                    auto byQuads = [&](uint32_t* to, const uint8_t* from, size_t n) {
                        paintRowWith(to, from, n, palette, paletteQuadLookup{&quads});
                    };
                    auto byQuadsOver = [&](uint32_t* to, const uint8_t* from, size_t n) {
                        paintRowOverWith(to, from, n, palette, transparentIndex, paletteQuadLookup{&quads});
                    };
                    EXPECT_EQ(painted(indices, byQuads), painted(indices, plain));
                    EXPECT_EQ(painted(indices, byQuadsOver), painted(indices, plainOver));
                }
            }
        }
    }
}

} // namespace
