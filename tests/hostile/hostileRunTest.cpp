// Hostile inputs through the library API and the GIF layer's loadFile, in
// this process: paths that are not files fail at once with their reason
// (never a block, an exception or a read without end), and the limits are
// checked on the reading of the rule set in use.
#include <gtest/gtest.h>
#include <unistd.h>

#include "gif/gifReader.h"
#include "pellandor/animation.h"
#include "tests/hostile/hostileInputs.h"
#include "tests/support/messageRecorder.h"
#include "tests/support/scratchFolder.h"

using pellandor::rules;

namespace {

// What each path that is not a file says, whoever reads it.
std::string expectedReason(const std::string& name)
{
    if (name == "folder")
        return "is a directory, not a file";
    if (name == "fifo")
        return "is a fifo, not a file";
    if (name == "dev-zero")
        return "is a device, not a file";
    return "is a socket, not a file";
}

} // namespace

TEST(nonFiles, failWithTheirReasonThroughTheLibraryAndLoadFile)
{
    const std::vector<hostilePath> paths = makeHostilePaths(scratchFolder() / "nonFiles");
    ASSERT_EQ(paths.size(), 4u);
    for (const hostilePath& p : paths) {
        for (rules ruleSet : {rules::standard, rules::classic}) {
            SCOPED_TRACE(p.name + (ruleSet == rules::classic ? ", classic" : ", standard"));
            const pellandor::animation a = pellandor::loadAnimation(p.path.string(), ruleSet);
            EXPECT_FALSE(a.ok);
            EXPECT_TRUE(a.frames.empty());
            ASSERT_EQ(a.warnings.size(), 1u);
            EXPECT_EQ(a.warnings[0], p.path.string() + ": " + expectedReason(p.name));
        }
        for (gifRules ruleSet : {gifRules::standard, gifRules::classic}) {
            SCOPED_TRACE(p.name + " through loadFile");
            messageRecorder messages;
            gifReader reader(initialDecodeCapacity);
            reader.rules = ruleSet;
            EXPECT_EQ(reader.loadFile(widen(p.path.string())), 0);
            EXPECT_EQ(reader.fileProblem, expectedReason(p.name));
            EXPECT_TRUE(messages.messages().empty());
        }
    }
}

TEST(nonFiles, aFileOverTheLimitIsNotRead)
{
    const std::filesystem::path file = scratchFolder() / "long.gif";
    const std::vector<uint8_t> bytes = emptyScreenStream(1, 1);
    FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    pellandor::limits bounds;
    bounds.fileBytes = bytes.size() - 1;
    const pellandor::animation a = pellandor::loadAnimation(file.string(), rules::standard, bounds);
    EXPECT_FALSE(a.ok);
    ASSERT_EQ(a.warnings.size(), 1u);
    EXPECT_EQ(a.warnings[0], file.string() + ": is " + std::to_string(bytes.size()) +
                                 " bytes, more than the limit of " + std::to_string(bytes.size() - 1) + " bytes");
    bounds.fileBytes = bytes.size();
    EXPECT_TRUE(pellandor::loadAnimation(file.string(), rules::standard, bounds).ok);
}

// The classic limits hold on the classic reading: past the stray byte the
// classic rules read 64 frames where the standard rules stop after one.
TEST(limitsOnTheRulesReading, aStrayByteIsCountedAsTheClassicRulesReadIt)
{
    const std::vector<uint8_t> bytes = strayByteStream(16);
    pellandor::limits oneFrame;
    oneFrame.frames = 1;
    const pellandor::animation standard =
        pellandor::decodeAnimation(bytes.data(), bytes.size(), rules::standard, oneFrame);
    EXPECT_TRUE(standard.ok);
    EXPECT_EQ(standard.frames.size(), 1u);
    const pellandor::animation classic =
        pellandor::decodeAnimation(bytes.data(), bytes.size(), rules::classic, oneFrame);
    EXPECT_FALSE(classic.ok);
    EXPECT_TRUE(classic.frames.empty());
    ASSERT_FALSE(classic.warnings.empty());
    EXPECT_EQ(classic.warnings.back(), "limit frames (1) passed: 64 frames");
    const pellandor::animation free = pellandor::decodeAnimation(bytes.data(), bytes.size(), rules::classic);
    EXPECT_TRUE(free.ok);
    EXPECT_EQ(free.frames.size(), 64u);
}

// Every failure has its reason, under both rule sets.
TEST(limitsOnTheRulesReading, anEmptyScreenSaysWhyThereIsNoFrame)
{
    for (const auto& [width, height] : {std::pair<uint16_t, uint16_t>{0, 5}, {5, 0}}) {
        const std::vector<uint8_t> bytes = emptyScreenStream(width, height);
        const pellandor::animation classic =
            pellandor::decodeAnimation(bytes.data(), bytes.size(), rules::classic);
        EXPECT_FALSE(classic.ok);
        ASSERT_EQ(classic.warnings.size(), 1u);
        EXPECT_EQ(classic.warnings[0], "a logical screen of " + std::to_string(width) + " x " +
                                           std::to_string(height) +
                                           " pixels: the classic rules build no frame on it");
        const pellandor::animation standard =
            pellandor::decodeAnimation(bytes.data(), bytes.size(), rules::standard);
        EXPECT_TRUE(standard.ok || !standard.warnings.empty());
    }
}
