// The starts seeks go from, kept as tiles: on canvases large enough for a
// small change to stay a few tiles, every frame reached by seeking in any
// order equals the frame stepping reached, with the kept differences
// spanning disposal 2 and 3 frames, a key frame in the middle, a frame that
// changes most of the canvas (saved canvases whole from then on), and a
// reader stepped part of the way before its first seek. Also the tiles
// themselves, and the compositor's area to change holding every pixel a
// frame changes.
#include <gtest/gtest.h>

#include <algorithm>

#include "frames/canvasTiles.h"
#include "frames/frameSequence.h"
#include "tests/api/apiFixtures.h"
#include "tests/api/streamCases.h"
#include "tools/gifwrite/gifWriter.h"

namespace {

constexpr int width = 160, height = 96; // 10 x 6 tiles of 16

struct tiledStream {
    const char* name;
    std::vector<std::uint8_t> disposals; // image f's disposal: disposals[f % size]
    int keyAt = -1;                      // a frame whose image covers the canvas opaquely
    int largeAt = -1;                    // a transparent frame over most of the canvas
    std::uint8_t firstDisposal = 1;
};

// 100 frames on a full first image: a square of 5 to 12 pixels moving
// across, every fourth one transparent where its index is 0.
std::vector<std::uint8_t> tiledAnimation(const tiledStream& s)
{
    constexpr int frames = 100;
    gifWriter w;
    w.header();
    w.screen({.width = width, .height = height, .globalTable = gifGrayPalette(16)});
    const auto filled = [](int w, int h, int f) {
        std::vector<std::uint8_t> indices(std::size_t(w * h));
        for (std::size_t p = 0; p < indices.size(); ++p)
            indices[p] = std::uint8_t((p / 3 + std::size_t(f)) % 16);
        return indices;
    };
    w.graphicControl({.disposalMethod = s.firstDisposal, .delayTime = 3});
    w.image({.width = width, .height = height}, filled(width, height, 0));
    for (int f = 1; f < frames; ++f) {
        const bool key = f == s.keyAt, large = f == s.largeAt;
        const int side = 5 + f % 8;
        const int w0 = key ? width : large ? width - 20 : side, h0 = key ? height : large ? height - 10 : side;
        const auto left = std::uint16_t(key ? 0 : large ? 10 : (f * 7) % (width - side));
        const auto top = std::uint16_t(key ? 0 : large ? 5 : (f * 5) % (height - side));
        w.graphicControl({.disposalMethod = s.disposals[std::size_t(f) % s.disposals.size()],
                          .transparencyFlag = std::uint8_t(!key && (large || f % 4 == 0)),
                          .delayTime = std::uint16_t(f % 5),
                          .transparentIndex = 0});
        w.image({.left = left, .top = top, .width = std::uint16_t(w0), .height = std::uint16_t(h0)},
                filled(w0, h0, f));
    }
    w.trailer();
    return w.bytes;
}

const tiledStream tiledStreams[] = {
    {"disposals 2 and 3 across saved canvases", {1, 2, 3, 0, 3, 2}},
    {"every image put back", {3}},
    {"a key frame in the middle", {1, 2, 3, 1}, 41},
    {"a frame over most of the canvas", {1, 3, 2}, 70, 30},
    {"the first image put back, then cleared ones", {2}, -1, -1, 3},
};

struct seekOrder {
    const char* name;
    std::int32_t steppedFirst; // frames stepped before the first seek
    std::vector<std::int32_t> targets;
};

std::vector<seekOrder> seekOrders(std::int32_t frames)
{
    std::vector<seekOrder> orders = {
        {"backwards from the end", 0, {}},
        {"forwards", 0, {}},
        {"right after the key frames", 0, {1, 2, 0, 1, 42, 43, 41, 42, 71, 42, 1, 72}},
        {"back across several saved canvases", 0, {frames - 1, frames / 2, frames - 1, 5, frames - 2, 17, 9, 3}},
        {"jumps", 0, {}},
        {"after stepping part of the way", 50, {80, 55, 99, 20, 60, 51}},
    };
    for (std::int32_t i = 0; i < frames; ++i) {
        orders[0].targets.push_back(frames - 1 - i);
        orders[1].targets.push_back(i);
        orders[4].targets.push_back((i * 37 + 11) % frames);
    }
    return orders;
}

// Test parameters print as the stream's name.
void PrintTo(const tiledStream& s, std::ostream* out) { *out << s.name; }

class seekingAcrossStarts : public testing::TestWithParam<tiledStream> { };

} // namespace

TEST_P(seekingAcrossStarts, everyFrameBySeekingIsTheFrameByStepping)
{
    const std::vector<std::uint8_t> bytes = tiledAnimation(GetParam());
    const std::vector<pellandor::frame> want = wholeFrames(bytes);
    ASSERT_EQ(want.size(), 100u);
    for (const seekOrder& order : seekOrders(std::int32_t(want.size()))) {
        SCOPED_TRACE(order.name);
        pellandor::frameReader reader(bytes.data(), bytes.size());
        ASSERT_LT(reader.seekInterval() * 4, reader.frameCount()); // several saved canvases
        for (std::int32_t i = 0; i < order.steppedFirst; ++i)
            ASSERT_TRUE(reader.advance());
        for (std::int32_t target : order.targets) {
            ASSERT_TRUE(reader.seek(target)) << target;
            ASSERT_EQ(reader.index(), target);
            const pellandor::frame& frame = want[std::size_t(target)];
            ASSERT_TRUE(std::equal(frame.rgba.begin(), frame.rgba.end(), reader.canvas()))
                << "frame " << target << " by seeking differs";
            ASSERT_EQ(reader.delayMs(), frame.delayMs) << target;
            // Stepping on from the frame sought builds the frame after it.
            if (target + 1 < reader.frameCount()) {
                ASSERT_TRUE(reader.advance());
                const pellandor::frame& after = want[std::size_t(target) + 1];
                ASSERT_TRUE(std::equal(after.rgba.begin(), after.rgba.end(), reader.canvas()))
                    << "frame " << target + 1 << " stepped to after seeking differs";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(tiledStreams, seekingAcrossStarts, testing::ValuesIn(tiledStreams),
                         [](const auto& info) { return testName(info.param.name); });

// Tiles kept and put back: those marked done are left alone, the others put
// back exactly, the edge tiles cut to the canvas.
TEST(keptTiles, putBackGivesTheTilesAsKept)
{
    struct canvasSize {
        std::uint32_t width, height;
    };
    for (const canvasSize size : {canvasSize{1, 1}, {16, 16}, {33, 17}, {40, 20}, {160, 96}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        const gifTileGrid grid(size.width, size.height);
        std::vector<std::uint32_t> canvas(std::size_t(size.width) * size.height);
        for (std::size_t p = 0; p < canvas.size(); ++p)
            canvas[p] = std::uint32_t(p * 2654435761u);
        const std::vector<std::uint32_t> kept = canvas;
        gifKeptTiles tiles;
        for (std::uint32_t tile = 0; tile < grid.count(); tile += 1 + tile % 2)
            ASSERT_TRUE(tiles.keep(grid, canvas.data(), tile));
        std::fill(canvas.begin(), canvas.end(), 7u);
        std::vector<std::uint8_t> done(grid.count(), 0);
        done[0] = 1; // put back already by an earlier set
        tiles.putBack(grid, canvas.data(), done);
        for (std::uint32_t y = 0; y < size.height; ++y)
            for (std::uint32_t x = 0; x < size.width; ++x) {
                const std::uint32_t tile = y / gifTileSide * grid.columns + x / gifTileSide;
                const bool putBack = tile != 0 && std::find(tiles.tiles().begin(), tiles.tiles().end(), tile) !=
                                                      tiles.tiles().end();
                const std::size_t p = std::size_t(y) * size.width + x;
                ASSERT_EQ(canvas[p], putBack ? kept[p] : 7u) << x << "," << y;
            }
    }
}

// What the compositor says the next frame may change holds every pixel it
// changes, on every stream the seeking tests run over.
TEST(compositorAreaToChange, holdsEveryPixelTheFrameChanges)
{
    std::vector<streamCase> cases = streamCases();
    for (const tiledStream& s : tiledStreams)
        cases.push_back({s.name, tiledAnimation(s)});
    for (const streamCase& stream : cases) {
        SCOPED_TRACE(stream.name);
        gifReader reader(initialDecodeCapacity);
        reader.rules = gifRules::standard;
        if (reader.parseStream(stream.bytes.data(), std::uint32_t(stream.bytes.size())) != 1)
            continue;
        gifFrameSequence sequence;
        sequence.open(reader);
        std::vector<std::uint32_t> before;
        for (std::uint32_t play = 0; play < 2; ++play, sequence.reset())
            for (std::int32_t k = 0; k < std::int32_t(sequence.frameCount()); ++k) {
                const gifDisplayedFrame& frame = sequence.frames[std::size_t(k)];
                const gifCanvasRect area =
                    sequence.compositor.areaToChange(reader, frame.firstImage, frame.imageCount);
                const std::uint32_t* pixels = sequence.compositor.pixels;
                before.assign(pixels, pixels + sequence.compositor.pixelCount());
                ASSERT_TRUE(sequence.next());
                for (std::size_t p = 0; p < before.size(); ++p) {
                    const std::uint32_t x = std::uint32_t(p % sequence.width()),
                                        y = std::uint32_t(p / sequence.width());
                    const bool inside = x >= area.left && x - area.left < area.width && y >= area.top &&
                                        y - area.top < area.height;
                    ASSERT_TRUE(inside || sequence.compositor.pixels[p] == before[p])
                        << "frame " << k << " changes " << x << "," << y << " outside its area";
                }
            }
    }
}
