// The colour-table lookup of 8-bit rows, each way this processor has, on the
// rows that matter: 256-colour photo rows, 16- and 2-colour rows, opaque and
// over what is there with the transparent index in long stretches (sprites
// over a still scene) or scattered; short rows as well as long ones, since
// small images pay the per-row cost. Figures are per pixel; and the
// lookup's building from a colour table.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "platform/pixels/paletteRows.h"

namespace {

struct rowShape {
    const char* name;
    int64_t length;
    uint32_t colours;
    bool over;
    int keptPercent; // of pixels, in stretches of 100 unless scattered
    bool scattered;
};

constexpr rowShape shapes[] = {
    {"photo640", 640, 256, false, 0, false},
    {"colours16_640", 640, 16, false, 0, false},
    {"colours2_800", 800, 2, false, 0, false},
    {"sprite40_over", 40, 256, true, 30, true},
    {"photo640_overStretches", 640, 256, true, 60, false},
    {"colours16_640_overScattered", 640, 16, true, 20, true},
};

void lookUpRows(benchmark::State& state, const paletteRowsNamedWay way, const rowShape shape)
{
    uint32_t table[256];
    for (uint32_t i = 0; i < 256; ++i)
        table[i] = i * 0x00010305u;
    const paletteRows rows(table);
    constexpr int64_t rowCount = 64;
    std::mt19937 random(3);
    std::vector<uint8_t> indices(size_t(shape.length * rowCount));
    for (size_t i = 0; i < indices.size(); ++i) {
        const bool kept =
            shape.scattered ? int(random() % 100) < shape.keptPercent : int(i % 100) < shape.keptPercent;
        indices[i] = kept ? uint8_t(shape.colours - 1) : uint8_t(random() % (shape.colours - 1));
    }
    std::vector<uint32_t> pixels(indices.size());
    for (auto _ : state) {
        for (int64_t row = 0; row < rowCount; ++row) {
            uint32_t* to = pixels.data() + row * shape.length;
            const uint8_t* from = indices.data() + row * shape.length;
            if (shape.over)
                way.convertOver(rows, to, from, shape.length, uint8_t(shape.colours - 1));
            else
                way.convert(rows, to, from, shape.length);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * rowCount * shape.length);
}

// What an image with its own colour table pays before its first row.
void buildLookup(benchmark::State& state)
{
    uint32_t table[256];
    for (uint32_t i = 0; i < 256; ++i)
        table[i] = i * 0x00010305u;
    paletteRows rows;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table);
        rows.setColours(table);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(buildLookup);

const bool registered = [] {
    for (const paletteRowsNamedWay& way : paletteRowsWaysHere())
        for (const rowShape& shape : shapes)
            benchmark::RegisterBenchmark((std::string("paletteRows/") + shape.name + "/" + way.name).c_str(),
                                         &lookUpRows, way, shape);
    return true;
}();

} // namespace
