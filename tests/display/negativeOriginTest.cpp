// A displayer placed partly left of its window: the canvases the compositor
// works with are then narrower than a frame, and only their part reaches a
// frame. The background and the picture a frame left in place cover just
// that part; the rest of the next frame stays as a new bitmap is.
#include <gtest/gtest.h>

#include "tests/display/displayFixtures.h"
#include "tests/support/messageRecorder.h"

TEST(negativeOrigin, onlyThePartOfTheCanvasesInsideTheWindowReachesAFrame)
{
    // A 3 x 1 screen at x = -1: the canvases are 2 pixels wide, and a copy
    // from them at the origin reaches frame columns 1 and 2 (background) or
    // 0 and 1 (the previous picture).
    const std::vector<uint8_t> allTransparent = {5, 5, 5};
    std::vector<uint8_t> gif =
        gifWriter()
            .header()
            .screen({.width = 3, .height = 1, .globalTable = testPalette(), .backgroundIndex = 3})
            .graphicControl({.disposalMethod = 0, .transparencyFlag = 1, .transparentIndex = 5})
            .image({.width = 3, .height = 1}, allTransparent)
            .graphicControl({.disposalMethod = 1})
            .image({.width = 3, .height = 1}, {0, 1, 2})
            .graphicControl({.transparencyFlag = 1, .transparentIndex = 5})
            .image({.width = 3, .height = 1}, allTransparent)
            .trailer()
            .bytes;
    messageRecorder messages;
    testSurface window(4, 2);
    gifDisplayer displayer(initialDecodeCapacity);
    ASSERT_EQ(loadGif(displayer, gif, window.dc, 1, 1, -1, 0), 1);
    EXPECT_EQ(frameLetters(displayer, 0), std::vector<std::string>{"KWW"});
    EXPECT_EQ(frameLetters(displayer, 1), std::vector<std::string>{"RGB"});
    EXPECT_EQ(frameLetters(displayer, 2), std::vector<std::string>{"RGK"});
    EXPECT_TRUE(messages.messages().empty());
    displayer.releaseResources();
}
