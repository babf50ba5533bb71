// Decoding on several threads (limits::threads): every stream gives the same
// frames, delays and warnings as on one thread under each rule set, a
// damaged image in the middle stops the frames where one thread stops them,
// a reader destroyed mid-stream leaves no worker behind, and the blocks the
// window holds stay within its budget. Run under
// ThreadSanitizer too, so the files are small; workers start on them however
// little data they hold.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "frames/decodeAhead.h"
#include "frames/frameSequence.h"
#include "tests/api/apiFixtures.h"
#include "tests/api/streamCases.h"
#include "tools/gifwrite/gifWriter.h"

using pellandor::rules;

namespace {

constexpr rules everyRuleSet[] = {rules::standard, rules::classic, rules::gif89a};
constexpr std::uint32_t threadCounts[] = {2, 3, 8};

pellandor::limits onThreads(std::uint32_t threads)
{
    pellandor::limits bounds;
    bounds.threads = threads;
    return bounds;
}

// Empty when `got` is what `want` is, else what differs.
std::string animationDifference(const pellandor::animation& got, const pellandor::animation& want)
{
    if (got.ok != want.ok || got.width != want.width || got.height != want.height || got.plays != want.plays)
        return "ok, size or plays";
    if (got.warnings != want.warnings)
        return "warnings " + testing::PrintToString(got.warnings) + " against " +
               testing::PrintToString(want.warnings);
    return firstFrameDifference(got.frames, want.frames);
}

// The threads of this process now.
std::size_t processThreads()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// The process's threads once those that were joined are gone: a joined
// thread's entry leaves /proc/self/task a moment after the join returns, so
// the count is read again until it is down to `expected` (or a real-time
// guard of ten seconds passes, and the count is what it is).
std::size_t threadsOnceSettledTo(std::size_t expected)
{
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::size_t count = processThreads();
    while (count > expected && std::chrono::steady_clock::now() < guard) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        count = processThreads();
    }
    return count;
}

// Twelve 16 x 12 frames, each a different shade over the last; image 5's
// data is a code past the table's next free slot (damaged under standard
// rules), so the images after it test where a decode goes on or stops.
std::vector<std::uint8_t> damagedInTheMiddle()
{
    constexpr std::uint16_t width = 16, height = 12;
    gifWriter w;
    w.header();
    w.screen({.width = width, .height = height, .globalTable = gifGrayPalette(4)});
    for (int f = 0; f < 12; ++f) {
        w.graphicControl({.disposalMethod = 1, .delayTime = 4});
        if (f == 5) {
            w.imageDescriptor({.width = width, .height = height});
            // Roots 0-3, clear 4, end 5: clear, 1, then 7 with 6 next free.
            w.imageData(2, gifPackCodes({{4, 3}, {1, 3}, {7, 3}, {2, 3}}));
            continue;
        }
        std::vector<std::uint8_t> indices(std::size_t(width) * height);
        for (std::size_t p = 0; p < indices.size(); ++p)
            indices[p] = std::uint8_t((p / width + std::size_t(f)) % 4);
        w.image({.width = width, .height = height}, indices);
    }
    w.trailer();
    return w.bytes;
}

// A 64 x 48 screen of 48 images, every fourth covering it and the others a
// pixel each: the blocks of the small ones, given back, are later given the
// large ones to decode into.
std::vector<std::uint8_t> smallAndLargeImages()
{
    constexpr std::uint16_t width = 64, height = 48;
    gifWriter w;
    w.header();
    w.screen({.width = width, .height = height, .globalTable = gifGrayPalette(16)});
    for (int i = 0; i < 48; ++i) {
        w.graphicControl({.disposalMethod = 1, .delayTime = 4});
        const bool large = i % 4 == 0;
        const std::uint16_t side = large ? width : 1, rows = large ? height : 1;
        std::vector<std::uint8_t> indices(std::size_t(side) * rows);
        for (std::size_t p = 0; p < indices.size(); ++p)
            indices[p] = std::uint8_t((p * 7 + std::size_t(i)) % 16);
        w.image({.left = std::uint16_t(large ? 0 : i),
                 .top = std::uint16_t(large ? 0 : i % height),
                 .width = side,
                 .height = rows},
                indices);
    }
    w.trailer();
    return w.bytes;
}

// Workers for every stream of two images or more, for the scope of a test.
class everyStreamShared {
public:
    everyStreamShared() : saved(gifDecodeAhead::bytesPerWorker.exchange(0)) { }
    ~everyStreamShared() { gifDecodeAhead::bytesPerWorker = saved; }
    everyStreamShared(const everyStreamShared&) = delete;
    everyStreamShared& operator=(const everyStreamShared&) = delete;

private:
    std::uint32_t saved;
};

class parallelDecode : public testing::TestWithParam<rules> {
    everyStreamShared shared;
};

} // namespace

TEST_P(parallelDecode, everyStreamAsOnOneThread)
{
    for (const streamCase& stream : streamCases()) {
        const pellandor::animation alone =
            pellandor::decodeAnimation(stream.bytes.data(), stream.bytes.size(), GetParam());
        for (std::uint32_t threads : threadCounts) {
            const pellandor::animation shared = pellandor::decodeAnimation(
                stream.bytes.data(), stream.bytes.size(), GetParam(), onThreads(threads));
            EXPECT_EQ(animationDifference(shared, alone), "") << stream.name << " on " << threads << " threads";
        }
    }
}

TEST_P(parallelDecode, damagedImageInTheMiddleStopsWhereOneThreadStops)
{
    const std::vector<std::uint8_t> bytes = damagedInTheMiddle();
    pellandor::frameReader alone(bytes.data(), bytes.size(), GetParam());
    std::vector<pellandor::frame> aloneFrames;
    for (pellandor::frame f{}; alone.next(f);)
        aloneFrames.push_back(f);
    for (std::uint32_t threads : threadCounts) {
        pellandor::frameReader shared(bytes.data(), bytes.size(), GetParam(), onThreads(threads));
        std::vector<pellandor::frame> sharedFrames;
        for (pellandor::frame f{}; shared.next(f);)
            sharedFrames.push_back(f);
        EXPECT_EQ(firstFrameDifference(sharedFrames, aloneFrames), "") << threads << " threads";
        EXPECT_EQ(shared.index(), alone.index()) << threads << " threads";
        EXPECT_EQ(shared.problem(), alone.problem()) << threads << " threads";
        EXPECT_EQ(shared.warnings(), alone.warnings()) << threads << " threads";
    }
    // The damage is seen: a warning under standard rules at least.
    if (GetParam() != rules::classic) {
        EXPECT_FALSE(alone.warnings().empty());
    }
}

TEST_P(parallelDecode, replayAfterRewindAsOnOneThread)
{
    const std::vector<std::uint8_t> bytes = longAnimation();
    const std::vector<pellandor::frame> want =
        pellandor::decodeAnimation(bytes.data(), bytes.size(), GetParam()).frames;
    pellandor::frameReader shared(bytes.data(), bytes.size(), GetParam(), onThreads(3));
    for (int play = 0; play < 2; ++play) {
        std::vector<pellandor::frame> got;
        for (pellandor::frame f{}; shared.next(f) && got.size() < (play == 0 ? 7u : want.size());)
            got.push_back(f);
        if (play == 1) {
            EXPECT_EQ(firstFrameDifference(got, want), "");
        }
        shared.rewind();
    }
}

INSTANTIATE_TEST_SUITE_P(ruleSets, parallelDecode, testing::ValuesIn(everyRuleSet));

TEST(parallelDecodeThreads, readerDestroyedMidStreamLeavesNoThreadBehind)
{
    everyStreamShared shared;
    const std::vector<std::uint8_t> bytes = longAnimation();
    // A sanitizer's runtime starts a thread of its own with the first thread
    // the process makes, and keeps it: one thread started and ended first,
    // so that the count below is the process's own.
    std::thread([] {}).join();
    const std::size_t before = processThreads();
    for (std::uint32_t threads : threadCounts) {
        {
            pellandor::frameReader reader(bytes.data(), bytes.size(), rules::standard, onThreads(threads));
            pellandor::frame f{};
            ASSERT_TRUE(reader.next(f));
            ASSERT_TRUE(reader.next(f));
        }
        EXPECT_EQ(threadsOnceSettledTo(before), before) << threads << " threads";
        // A whole decode, standard and classic, ends its threads before it returns.
        for (rules ruleSet : {rules::standard, rules::classic}) {
            EXPECT_TRUE(pellandor::decodeAnimation(bytes.data(), bytes.size(), ruleSet, onThreads(threads)).ok);
            EXPECT_EQ(threadsOnceSettledTo(before), before) << threads << " threads, " << rulesName(ruleSet);
        }
    }
}

// The blocks the window holds (decoded images waiting, blocks kept for
// reuse) stay within its budget while small and large images alternate, and
// the frames are those of one thread.
TEST(parallelDecodeThreads, blocksHeldStayWithinTheWindowsBudget)
{
    everyStreamShared shared;
    const std::vector<std::uint8_t> bytes = smallAndLargeImages();
    auto framesOn = [&](std::uint32_t threads, const std::function<void(const gifDecodeAhead&)>& eachFrame) {
        gifReader reader(initialDecodeCapacity);
        reader.rules = gifRules::standard;
        const std::unique_ptr<gifDecodeAhead> ahead = gifDecodeAheadFor(reader, threads);
        std::vector<std::vector<std::uint32_t>> frames;
        if (reader.parseStream(bytes.data(), std::uint32_t(bytes.size())) != 1)
            return frames;
        gifFrameSequence sequence;
        sequence.open(reader);
        while (sequence.next()) {
            const std::uint32_t* canvas = sequence.compositor.pixels;
            frames.emplace_back(canvas, canvas + std::size_t(sequence.width()) * sequence.height());
            if (ahead)
                eachFrame(*ahead);
        }
        if (ahead)
            ahead->end();
        return frames;
    };
    const auto alone = framesOn(1, [](const gifDecodeAhead&) {});
    ASSERT_EQ(alone.size(), 48u);
    for (std::uint32_t threads : threadCounts) {
        std::uint64_t most = 0;
        const auto parallel = framesOn(threads, [&](const gifDecodeAhead& ahead) {
            EXPECT_LE(ahead.heldBlockBytes(), ahead.blockBudget()) << threads << " threads";
            most = std::max(most, ahead.heldBlockBytes());
        });
        EXPECT_TRUE(parallel == alone) << threads << " threads";
        EXPECT_GT(most, 0u) << threads << " threads: no block was ever held";
    }
}
