// gifframes play as a user meets it: on a private Xvfb a two-frame GIF
// shows at its zoom and moves on to its second frame, Escape ends the viewer
// with status 0; without a display, or with bad arguments, it says so.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <string>

#include "tests/sdl/sdlTestPattern.h"
#include "tests/sdl/xvfbSession.h"
#include "tools/gifwrite/gifWriter.h"

namespace {

// 20 x 10 pixels, red for 0.1 s, then blue for 0.1 s, for ever.
std::string writeTwoFrameGif()
{
    gifWriter w;
    w.header();
    w.screen({.width = 20, .height = 10, .globalTable = {{255, 0, 0}, {0, 0, 255}}});
    w.loopForever();
    for (uint8_t index : {0, 1}) {
        w.graphicControl({.delayTime = 10});
        w.image({.width = 20, .height = 10}, std::vector<uint8_t>(200, index));
    }
    w.trailer();
    std::string path = testing::TempDir() + "playTestTwoFrames.gif";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(w.bytes.data()), std::streamsize(w.bytes.size()));
    return path;
}

struct pixelBox {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const pixelBox&) const = default;
};

// The bounding box of the pixels of one colour, or an empty box.
pixelBox boxOf(const xwdImage& image, uint32_t colour)
{
    pixelBox box = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            if (image.at(x, y) == colour) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box.left > box.right ? pixelBox{} : box;
}

}  // namespace

TEST(gifframesPlay, animatesTheFileAtItsZoomUntilEscape)
{
    for (const char* tool : {"Xvfb", "xwd", "xdotool"}) {
        if (!xvfbSession::installed(tool))
            GTEST_SKIP() << tool << " is not installed";
    }
    xvfbSession server;
    ASSERT_TRUE(server.start(1024, 768));
    std::string gif = writeTwoFrameGif();
    pid_t viewer = server.spawn({GIFFRAMES_PATH, "play", gif, "--zoom", "2", "--rules", "classic"});
    ASSERT_GT(viewer, 0);

    // Both frames show, pixel for pixel at zoom 2, at one place.
    pixelBox red, blue;
    xwdImage shot;
    xvfbSession::pollUntil([&] {
        if (!server.screenshot(&shot))
            return false;
        if (pixelBox r = boxOf(shot, patternRed); r.right)
            red = r;
        if (pixelBox b = boxOf(shot, patternBlue); b.right)
            blue = b;
        return red.right != 0 && blue.right != 0;
    });
    ASSERT_NE(red.right, 0);
    ASSERT_NE(blue.right, 0);
    EXPECT_EQ(red.right - red.left, 40);
    EXPECT_EQ(red.bottom - red.top, 20);
    EXPECT_EQ(red, blue);

    std::string windows;
    ASSERT_EQ(server.run({"xdotool", "search", "--classname", "^gifframes$"}, &windows), 0);
    std::string window = windows.substr(0, windows.find('\n'));
    // Only the press: the viewer is gone before a release could reach its window.
    ASSERT_EQ(server.run({"xdotool", "keydown", "--window", window, "Escape"}), 0);
    int status = xvfbSession::waitExit(viewer, xvfbSession::patientMs);
    if (status == -2) {
        kill(viewer, SIGKILL);
        xvfbSession::waitExit(viewer, xvfbSession::patientMs);
    }
    EXPECT_EQ(status, 0);
}

TEST(gifframesPlay, withoutADisplayOrWithBadArgumentsItSaysSo)
{
    // No server: the run has no DISPLAY at all.
    xvfbSession none;
    std::string gif = writeTwoFrameGif();
    struct playCase {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"play", gif}, 1},  // no display to open a window on
        {{"play"}, 2},
        {{"play", gif, "--zoom"}, 2},
        {{"play", gif, "--zoom", "0"}, 2},
        {{"play", gif, "--zoom", "2x"}, 2},
        {{"play", gif, "--loud"}, 2},
    };
    for (const playCase& c : cases) {
        std::vector<std::string> argv = {GIFFRAMES_PATH};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(none.run(argv), c.status) << c.args.back();
    }
}
