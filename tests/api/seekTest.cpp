// Seeking: every frame reached by a seek is the frame stepping reached, in
// any order (forwards, backwards, back and forth across the saved
// canvases), under both rule sets; and a seek past the end moves nothing.
#include <gtest/gtest.h>

#include "tests/api/apiFixtures.h"
#include "tests/api/streamCases.h"

namespace {

class seeking : public testing::TestWithParam<streamCase> { };

// The frame on the reader's canvas after a seek to `target`.
std::string seekDifference(pellandor::frameReader& reader, std::int32_t target, const pellandor::frame& want)
{
    if (!reader.seek(target))
        return "seek to " + std::to_string(target) + " failed: " + reader.problem();
    if (reader.index() != target)
        return "seek to " + std::to_string(target) + " is at " + std::to_string(reader.index());
    const std::size_t bytes = std::size_t(reader.width()) * std::size_t(reader.height()) * 4;
    if (reader.delayMs() != want.delayMs || !std::equal(want.rgba.begin(), want.rgba.end(), reader.canvas()) ||
        want.rgba.size() != bytes)
        return "frame " + std::to_string(target) + " by seeking differs";
    return "";
}

// The orders a player seeks in: backwards from the end, forwards by
// seeks alone, and jumps back and forth across the saved canvases.
std::vector<std::vector<std::int32_t>> seekOrders(std::int32_t frames)
{
    std::vector<std::int32_t> backwards, forwards, jumps;
    for (std::int32_t i = frames - 1; i >= 0; --i)
        backwards.push_back(i);
    for (std::int32_t i = 0; i < frames; ++i)
        forwards.push_back(i);
    for (std::int32_t i = 0; i < frames; ++i)
        jumps.push_back((i * 37 + 11) % frames);
    return {backwards, forwards, jumps};
}

} // namespace

TEST_P(seeking, everyFrameBySeekingIsTheFrameByStepping)
{
    const streamCase& stream = GetParam();
    for (pellandor::rules rules :
         {pellandor::rules::standard, pellandor::rules::classic, pellandor::rules::gif89a}) {
        SCOPED_TRACE(rulesName(rules));
        const std::vector<pellandor::frame> want = framesOf(stream.bytes, rules);
        for (const std::vector<std::int32_t>& order : seekOrders(std::int32_t(want.size()))) {
            pellandor::frameReader reader(stream.bytes.data(), stream.bytes.size(), rules);
            for (std::int32_t target : order)
                ASSERT_EQ(seekDifference(reader, target, want[std::size_t(target)]), "");
            // Stepping on after a seek goes on from the frame sought.
            if (!order.empty() && order.back() + 1 < std::int32_t(want.size())) {
                pellandor::frame f{};
                ASSERT_TRUE(reader.next(f));
                EXPECT_EQ(f.rgba, want[std::size_t(order.back() + 1)].rgba);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(everyStream, seeking, testing::ValuesIn(streamCases()),
                         [](const auto& info) { return testName(info.param.name); });

TEST(seekingLimits, aSeekPastTheEndMovesNothing)
{
    const std::vector<std::uint8_t> bytes = longAnimation();
    pellandor::frameReader reader(bytes.data(), bytes.size());
    ASSERT_TRUE(reader.seek(5));
    EXPECT_FALSE(reader.seek(reader.frameCount()));
    EXPECT_FALSE(reader.seek(-1));
    EXPECT_EQ(reader.index(), 5);
    EXPECT_EQ(reader.problem(), "");
}

// A saved canvas is used: the generated stream is longer than the interval.
TEST(seekingLimits, theLongStreamPassesSeveralSavedCanvases)
{
    const std::vector<std::uint8_t> bytes = longAnimation();
    pellandor::frameReader reader(bytes.data(), bytes.size());
    EXPECT_GE(reader.frameCount() / reader.seekInterval(), 3);
}
