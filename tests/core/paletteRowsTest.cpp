// The colour-table lookup of 8-bit rows: every vector way this processor has
// gives what the plain loop gives, opaque and over what is there, at every
// length around its vector widths; for indices below 4, below 16 (where the
// byte shuffles apply), below 32 (where whole colours are permuted), mixed,
// and all 256; with the transparent index nowhere, at the start, at the end,
// in long stretches and everywhere; for tables whose top byte is one value
// and tables whose top byte varies.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/pixels/paletteRows.h"

namespace {

struct indexKind {
    const char* name;
    uint32_t below;
};
constexpr indexKind indexKinds[] = {{"below 4", 4}, {"below 16", 16}, {"below 32", 32}, {"any", 256}};

constexpr int64_t counts[] = {0, 1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 48, 63, 64, 65, 100, 127, 128, 129, 300};

// Where the transparent index lies in a row.
enum class keptWhere { nowhere, start, end, stretches, everywhere, scattered };
const char* nameOf(keptWhere where)
{
    constexpr const char* names[] = {"nowhere",      "at the start", "at the end",
                                     "in stretches", "everywhere",   "scattered"};
    return names[int(where)];
}

std::vector<uint8_t> indicesFor(int64_t count, const indexKind& kind, keptWhere where, uint8_t transparentIndex,
                                std::mt19937& random)
{
    std::vector<uint8_t> indices(size_t(count) + 1);
    for (uint8_t& index : indices) {
        index = uint8_t(random() % kind.below);
        if (index == transparentIndex)
            index = uint8_t((index + 1) % kind.below);
    }
    // One large index in an otherwise small stretch.
    if (count > 40 && kind.below < 256)
        indices[40] = 200;
    for (int64_t i = 0; i < count; ++i) {
        const bool kept = (where == keptWhere::start && i < 20) || (where == keptWhere::end && i >= count - 20) ||
                          (where == keptWhere::stretches && (i / 70) % 2 == 0) || where == keptWhere::everywhere ||
                          (where == keptWhere::scattered && random() % 3 == 0);
        if (kept)
            indices[size_t(i)] = transparentIndex;
    }
    return indices;
}

paletteRows tableWith(bool oneTopByte)
{
    uint32_t table[256];
    for (uint32_t i = 0; i < 256; ++i)
        table[i] = oneTopByte ? 0xFF000000u | ((i * 0x010305u + 0x00203040u) & 0x00FFFFFFu)
                              : i * 0x07010305u + 0x10203040u;
    return paletteRows(table);
}

TEST(paletteRowsTest, everyWayHereGivesWhatThePlainLoopGives)
{
    for (const bool oneTopByte : {true, false}) {
        const paletteRows rows = tableWith(oneTopByte);
        EXPECT_EQ(rows.oneTopByte, oneTopByte);
        std::mt19937 random(7);
        for (const indexKind& kind : indexKinds) {
            for (int64_t count : counts) {
                const std::vector<uint8_t> indices = indicesFor(count, kind, keptWhere::scattered, 0, random);
                std::vector<uint32_t> expected(size_t(count) + 1, 0xDEADBEEF);
                for (int64_t i = 0; i < count; ++i)
                    expected[size_t(i)] = rows.colours[indices[size_t(i)]];
                for (const paletteRowsNamedWay& way : paletteRowsWaysHere()) {
                    SCOPED_TRACE(std::string(way.name) + ", " + kind.name + ", " + std::to_string(count) +
                                 (oneTopByte ? ", one top byte" : ", top bytes vary"));
                    std::vector<uint32_t> out(size_t(count) + 1, 0xDEADBEEF);
                    way.convert(rows, out.data(), indices.data(), count);
                    EXPECT_EQ(out, expected); // the pixel past the end untouched too
                }
            }
        }
    }
}

TEST(paletteRowsTest, everyWayHerePaintsOverWhatThereIsAsThePlainLoopDoes)
{
    for (const bool oneTopByte : {true, false}) {
        const paletteRows rows = tableWith(oneTopByte);
        std::mt19937 random(11);
        for (const indexKind& kind : indexKinds) {
            for (const keptWhere where : {keptWhere::nowhere, keptWhere::start, keptWhere::end,
                                          keptWhere::stretches, keptWhere::everywhere, keptWhere::scattered}) {
                for (int64_t count : counts) {
                    const uint8_t transparentIndex = uint8_t(kind.below - 1);
                    const std::vector<uint8_t> indices = indicesFor(count, kind, where, transparentIndex, random);
                    std::vector<uint32_t> before(size_t(count) + 1);
                    for (uint32_t& pixel : before)
                        pixel = uint32_t(random());
                    std::vector<uint32_t> expected = before;
                    for (int64_t i = 0; i < count; ++i)
                        if (indices[size_t(i)] != transparentIndex)
                            expected[size_t(i)] = rows.colours[indices[size_t(i)]];
                    for (const paletteRowsNamedWay& way : paletteRowsWaysHere()) {
                        SCOPED_TRACE(std::string(way.name) + ", " + kind.name + ", transparent " + nameOf(where) +
                                     ", " + std::to_string(count) +
                                     (oneTopByte ? ", one top byte" : ", top bytes vary"));
                        std::vector<uint32_t> out = before;
                        way.convertOver(rows, out.data(), indices.data(), count, transparentIndex);
                        EXPECT_EQ(out, expected);
                    }
                }
            }
        }
    }
}

} // namespace
