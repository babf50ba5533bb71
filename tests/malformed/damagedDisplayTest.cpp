// The damaged streams of damagedStreamTest.cpp, and screens and images of
// hostile sizes, taken on through the displayer as load does: composited
// at zoom 2 onto a backdrop, then released. The frame table, delays and
// messages must match the model, and every surface must come back.
#include <gtest/gtest.h>

#include "tests/malformed/displayChecks.h"
#include "tests/malformed/validFixtures.h"
#include "tools/gifwrite/gifWriter.h"

namespace {

// What went wrong taking `bytes` through the displayer, or "".
std::string composite(const std::vector<uint8_t>& bytes, int32_t zoom = 2, int32_t origin = 3)
{
    return gifChecks::compositeAndRelease(bytes, {.zoom = zoom, .origin = origin});
}

// The smaller fixtures only, at zoom 1: every cut and change makes and frees
// all of a file's surfaces.
TEST(damagedDisplay, cutAndChangedStreamsCompositeAndRelease)
{
    for (const validFixture& fixture : validFixtures(1536)) {
        SCOPED_TRACE(fixture.name);
        std::vector<uint8_t> bytes = fixture.bytes;
        int failures = 0;
        for (size_t length = 0; length <= bytes.size() && failures < 5; ++length) {
            std::string problem = composite(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(length)), 1);
            if (!problem.empty()) {
                ++failures;
                ADD_FAILURE() << "cut at " << length << ": " << problem;
            }
        }
        for (size_t at = 0; at < bytes.size() && failures < 5; ++at) {
            bytes[at] = uint8_t(~bytes[at]);
            std::string problem = composite(bytes, 1);
            bytes[at] = uint8_t(~bytes[at]);
            if (!problem.empty()) {
                ++failures;
                ADD_FAILURE() << "byte " << at << " complemented: " << problem;
            }
        }
    }
}

TEST(damagedDisplay, hostileSizesCompositeAndRelease)
{
    auto stream = [](uint16_t width, uint16_t height, const gifFrame& frame, int frames) {
        gifWriter w;
        w.header().screen({.width = width, .height = height, .globalTable = gifGrayPalette(4)});
        for (int i = 0; i < frames; ++i)
            w.graphicControl({.disposalMethod = uint8_t(i % 4), .delayTime = uint16_t(i)})
                .image(frame, std::vector<uint8_t>(size_t(frame.width) * frame.height, uint8_t(i % 4)));
        return w.trailer().bytes;
    };
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t zoom;
    } cases[] = {
        {"a 65535 x 65535 screen with 64 frames", stream(65535, 65535, {.width = 2, .height = 2}, 64), 1},
        {"the same at zoom 3", stream(65535, 65535, {.width = 2, .height = 2}, 64), 3},
        {"an image reaching past the screen", stream(4, 4, {.left = 3, .top = 2, .width = 9, .height = 7}, 3), 2},
        {"an image far outside the screen",
         stream(4, 4, {.left = 65000, .top = 65000, .width = 3, .height = 3}, 3), 3},
        {"a screen of width 0", stream(0, 5, {.width = 2, .height = 2}, 2), 2},
        {"a 1 x 65535 screen", stream(1, 65535, {.width = 1, .height = 300}, 2), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(composite(c.bytes, c.zoom, 0), "");
    }
}

} // namespace
