// The caller's limits: a stream just within each limit decodes, one just
// past it fails as a value (ok false, no frames, a warning naming the limit;
// the reader gives no frame and says why), under both rule sets.
#include <gtest/gtest.h>

#include "tests/api/apiFixtures.h"
#include "tools/gifwrite/gifWriter.h"

using pellandor::rules;

namespace {

// gifsicle-o1.gif: 6 frames of the screen's size under both rule sets.
std::vector<std::uint8_t> sixFrames() { return fileBytes(foreignFolder() / "gifsicle-o1.gif"); }

// A 2 x 2 screen whose one image is 8 x 8: the frame is small, the image is not.
std::vector<std::uint8_t> imageLargerThanScreen()
{
    gifWriter w;
    w.header().screen({.width = 2, .height = 2, .globalTable = gifGrayPalette(4)});
    w.graphicControl({.delayTime = 10})
        .image({.width = 8, .height = 8}, std::vector<std::uint8_t>(64, 1))
        .trailer();
    return w.bytes;
}

struct limitCase {
    const char* name;
    std::vector<std::uint8_t> (*stream)();
    // The limits from the stream's size: width x height pixels, frames.
    pellandor::limits (*bounds)(std::uint64_t pixels, std::uint64_t frames);
    const char* passed; // the limit the warning names; null: within the limits
};

const limitCase cases[] = {
    {"pixels per frame, just within", sixFrames,
     [](std::uint64_t pixels, std::uint64_t) { return pellandor::limits{.pixelsPerFrame = pixels}; }, nullptr},
    {"pixels per frame, one over", sixFrames,
     [](std::uint64_t pixels, std::uint64_t) { return pellandor::limits{.pixelsPerFrame = pixels - 1}; },
     "limit pixelsPerFrame"},
    {"an image larger than the frame", imageLargerThanScreen,
     [](std::uint64_t, std::uint64_t) { return pellandor::limits{.pixelsPerFrame = 63}; }, "limit pixelsPerFrame"},
    {"frames, just within", sixFrames,
     [](std::uint64_t, std::uint64_t frames) { return pellandor::limits{.frames = frames}; }, nullptr},
    {"frames, one over", sixFrames,
     [](std::uint64_t, std::uint64_t frames) { return pellandor::limits{.frames = frames - 1}; }, "limit frames"},
    {"decoded bytes, just within", sixFrames,
     [](std::uint64_t pixels, std::uint64_t frames) {
         return pellandor::limits{.decodedBytes = pixels * frames * 4};
     },
     nullptr},
    {"decoded bytes, one over", sixFrames,
     [](std::uint64_t pixels, std::uint64_t frames) {
         return pellandor::limits{.decodedBytes = pixels * frames * 4 - 1};
     },
     "limit decodedBytes"},
    {"images, just within", sixFrames,
     [](std::uint64_t, std::uint64_t frames) { return pellandor::limits{.images = frames}; }, nullptr},
    {"images, one over", sixFrames,
     [](std::uint64_t, std::uint64_t frames) { return pellandor::limits{.images = frames - 1}; }, "limit images"},
    {"decoded pixels, past the first image", sixFrames,
     [](std::uint64_t, std::uint64_t) { return pellandor::limits{.decodedPixels = 1}; }, "limit decodedPixels"},
    // Both rule sets hold more than one frame: the canvas and an image, or every frame.
    {"held bytes, one frame's", sixFrames,
     [](std::uint64_t pixels, std::uint64_t) { return pellandor::limits{.heldBytes = pixels * 4}; },
     "limit heldBytes"},
};

} // namespace

TEST(limits, failCleanlyJustPastEachLimit)
{
    for (const limitCase& c : cases) {
        for (rules ruleSet : {rules::standard, rules::classic}) {
            SCOPED_TRACE(std::string(c.name) + ", " + rulesName(ruleSet));
            const std::vector<std::uint8_t> bytes = c.stream();
            const pellandor::animation free = pellandor::decodeAnimation(bytes.data(), bytes.size(), ruleSet);
            ASSERT_TRUE(free.ok) << testing::PrintToString(free.warnings);
            const pellandor::limits bounds = c.bounds(std::uint64_t(free.width) * free.height, free.frames.size());

            pellandor::animation a = pellandor::decodeAnimation(bytes.data(), bytes.size(), ruleSet, bounds);
            pellandor::frameReader reader(bytes.data(), bytes.size(), ruleSet, bounds);
            pellandor::frame out{};
            if (!c.passed) {
                EXPECT_TRUE(a.ok) << testing::PrintToString(a.warnings);
                EXPECT_EQ(firstFrameDifference(a.frames, free.frames), "");
                EXPECT_TRUE(reader.next(out));
                continue;
            }
            EXPECT_FALSE(a.ok);
            EXPECT_TRUE(a.frames.empty());
            ASSERT_FALSE(a.warnings.empty());
            EXPECT_EQ(a.warnings.back().rfind(c.passed, 0), 0u) << a.warnings.back();
            EXPECT_FALSE(reader.next(out));
            EXPECT_EQ(reader.problem(), a.warnings.back());
            EXPECT_EQ(reader.frameCount(), 0);
        }
    }
}

// Streams a few bytes long that would ask for gigabytes: the default limits
// refuse them before anything of their size is allocated.
TEST(limits, defaultsRefuseHugeFramesAndImagesBeforeAllocating)
{
    gifWriter hugeScreen;
    hugeScreen.header().screen({.width = 65535, .height = 65535, .globalTable = gifGrayPalette(4)});
    hugeScreen.image({.width = 1, .height = 1}, {1}).trailer();
    gifWriter hugeImage;
    hugeImage.header().screen({.width = 1, .height = 1, .globalTable = gifGrayPalette(4)});
    hugeImage.imageDescriptor({.width = 65535, .height = 65535}).imageData(2, {0x8c}).trailer();
    for (const gifWriter* stream : {&hugeScreen, &hugeImage}) {
        for (rules ruleSet : {rules::standard, rules::classic}) {
            SCOPED_TRACE(std::string(stream == &hugeScreen ? "huge screen" : "huge image") + ", " +
                         rulesName(ruleSet));
            pellandor::animation a =
                pellandor::decodeAnimation(stream->bytes.data(), stream->bytes.size(), ruleSet);
            EXPECT_FALSE(a.ok);
            ASSERT_FALSE(a.warnings.empty());
            EXPECT_EQ(a.warnings.back().rfind("limit pixelsPerFrame", 0), 0u) << a.warnings.back();
        }
    }
}
