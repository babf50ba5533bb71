// The frame reader against the whole decode, and failures as values: on
// every foreign fixture under both rule sets the reader gives the frames
// decodeAnimation keeps, one at a time, with their positions, again after
// rewind, from bytes freed once it is made; streams that cannot be read
// give ok false or next false with a reason, and no message box.
#include <gtest/gtest.h>

#include <tuple>

#include "tests/api/apiFixtures.h"
#include "tests/support/messageRecorder.h"
#include "tools/gifwrite/gifWriter.h"

using pellandor::rules;

namespace {

// The frames of one play through the reader, checking each one's position.
std::vector<pellandor::frame> readPlay(pellandor::frameReader& reader)
{
    std::vector<pellandor::frame> frames;
    pellandor::frame next{};
    EXPECT_EQ(reader.index(), -1);
    while (reader.next(next)) {
        EXPECT_EQ(reader.index(), std::int32_t(frames.size()));
        frames.push_back(next);
    }
    return frames;
}

class streaming : public testing::TestWithParam<std::tuple<std::string, rules>> { };

} // namespace

TEST_P(streaming, readerGivesTheWholeDecodesFramesOneAtATime)
{
    const auto& [file, ruleSet] = GetParam();
    std::vector<std::uint8_t> bytes = fileBytes(foreignFolder() / file);
    const pellandor::animation whole = pellandor::decodeAnimation(bytes.data(), bytes.size(), ruleSet);

    pellandor::frameReader reader(bytes.data(), bytes.size(), ruleSet);
    bytes.assign(bytes.size(), 0); // the reader must not read them again
    bytes.clear();
    bytes.shrink_to_fit();
    EXPECT_EQ(reader.width(), whole.width);
    EXPECT_EQ(reader.height(), whole.height);
    EXPECT_EQ(reader.plays(), whole.plays);
    EXPECT_EQ(reader.frameCount(), std::int32_t(whole.frames.size()));
    EXPECT_EQ(firstFrameDifference(readPlay(reader), whole.frames), "");
    EXPECT_EQ(reader.problem().empty(), whole.ok);
    EXPECT_EQ(reader.warnings(), whole.warnings);

    reader.rewind();
    EXPECT_EQ(firstFrameDifference(readPlay(reader), whole.frames), "") << "after rewind";
}

INSTANTIATE_TEST_SUITE_P(foreignFiles, streaming,
                         testing::Combine(testing::ValuesIn(foreignGifs()),
                                          testing::Values(rules::standard, rules::classic, rules::gif89a)),
                         [](const testing::TestParamInfo<streaming::ParamType>& info) {
                             return testName(std::get<0>(info.param)) + "_" + rulesName(std::get<1>(info.param));
                         });

// Every play shows the same frames: a first image that covers the canvas
// and is put back by disposal 3 (or 4) saves the cleared canvas on every
// play, not the pixels the play before ended on.
TEST(rewind, everyPlayShowsTheFirstPlaysFrames)
{
    for (std::uint8_t disposal : {3, 4}) {
        SCOPED_TRACE(int(disposal));
        gifWriter w;
        w.header().screen({.width = 2, .height = 1, .globalTable = gifGrayPalette(4)}).loopForever();
        w.graphicControl({.disposalMethod = disposal, .delayTime = 10}).image({.width = 2, .height = 1}, {1, 2});
        w.graphicControl({.disposalMethod = 1, .delayTime = 10}).image({.width = 1, .height = 1}, {3});
        w.graphicControl({.delayTime = 10}).image({.left = 1, .width = 1, .height = 1}, {0});
        w.trailer();
        for (rules ruleSet : {rules::standard, rules::gif89a}) {
            SCOPED_TRACE(rulesName(ruleSet));
            pellandor::frameReader reader(w.bytes.data(), w.bytes.size(), ruleSet);
            const std::vector<pellandor::frame> first = readPlay(reader);
            ASSERT_EQ(first.size(), 3u);
            // After the put-back the canvas is transparent again beside the second image.
            EXPECT_EQ(first[1].rgba[7], 0) << "the right pixel of frame 1";
            for (int play = 2; play <= 3; ++play) {
                reader.rewind();
                EXPECT_EQ(firstFrameDifference(readPlay(reader), first), "") << "play " << play;
            }
        }
    }
}

namespace {

struct badStream {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* classicWarning; // the classic message that must come back as a warning; null: any
};

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<std::uint8_t> cutFixture(size_t length)
{
    std::vector<std::uint8_t> bytes = fileBytes(foreignFolder() / "gifsicle-disposal.gif");
    bytes.resize(length);
    return bytes;
}

std::vector<std::uint8_t> gif87a() { return fileBytes(foreignFolder() / "gifsicle-gif87a.gif"); }

} // namespace

TEST(failures, areValuesWithAReasonAndNoMessageBox)
{
    const std::vector<badStream> cases = {
        {"empty", {}, nullptr},
        {"not a GIF", bytesOf("PNG\r\n\x1a\n and more bytes"), nullptr},
        {"header only", bytesOf("GIF89a"), nullptr},
        {"screen only", bytesOf(std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00", 13)), nullptr},
        {"cut in the global table", cutFixture(20), nullptr},
        {"GIF87a (classic refuses it)", gif87a(), "error: Could not load gif."},
    };
    messageRecorder processBoxes;
    for (const badStream& c : cases) {
        for (rules ruleSet : {rules::standard, rules::classic}) {
            if (c.classicWarning && ruleSet == rules::standard)
                continue;
            SCOPED_TRACE(std::string(c.name) + ", " + rulesName(ruleSet));
            pellandor::animation a = pellandor::decodeAnimation(c.bytes.data(), c.bytes.size(), ruleSet);
            EXPECT_FALSE(a.ok);
            EXPECT_TRUE(a.frames.empty());
            ASSERT_FALSE(a.warnings.empty());
            if (c.classicWarning) {
                EXPECT_NE(std::find(a.warnings.begin(), a.warnings.end(), c.classicWarning), a.warnings.end())
                    << testing::PrintToString(a.warnings);
            }

            pellandor::frameReader reader(c.bytes.data(), c.bytes.size(), ruleSet);
            pellandor::frame out{};
            EXPECT_FALSE(reader.next(out));
            EXPECT_FALSE(reader.problem().empty());
            EXPECT_EQ(reader.frameCount(), 0);
        }
    }
    EXPECT_TRUE(processBoxes.messages().empty())
        << "a box reached the process: " << processBoxes.messages().front().text;
}

TEST(failures, missingFileIsAValue)
{
    for (rules ruleSet : {rules::standard, rules::classic}) {
        pellandor::animation a =
            pellandor::loadAnimation((foreignFolder() / "no-such-file.gif").string(), ruleSet);
        EXPECT_FALSE(a.ok);
        ASSERT_EQ(a.warnings.size(), 1u);
        EXPECT_NE(a.warnings[0].find("no-such-file.gif"), std::string::npos) << a.warnings[0];
    }
}

// A damaged image under the standard rules still shows what it has, as a
// browser does: ok, with the image's warning, found when it is first drawn.
TEST(failures, damagedImageShowsWithAWarning)
{
    gifWriter w;
    w.header().screen({.width = 4, .height = 1, .globalTable = gifGrayPalette(4)});
    w.imageDescriptor({.width = 4, .height = 1}).imageData(2, {0x8c}).trailer(); // clear, then the data stops
    pellandor::frameReader reader(w.bytes.data(), w.bytes.size());
    EXPECT_TRUE(reader.warnings().empty());
    pellandor::frame out{};
    ASSERT_TRUE(reader.next(out));
    ASSERT_EQ(reader.warnings().size(), 1u);
    EXPECT_EQ(reader.warnings()[0].rfind("image 0: ", 0), 0u) << reader.warnings()[0];
    EXPECT_EQ(out.rgba.size(), 16u);
    EXPECT_FALSE(reader.next(out));
    EXPECT_EQ(reader.problem(), "");
}
