// gifframes play as a user meets it: on a private Xvfb a two-frame GIF
// shows at its zoom and moves on to its second frame, Escape ends the viewer
// with status 0; without a display, or with bad arguments, it says so. The
// viewer's keys, its status line (the window's title), the window sized to
// the animation within the desktop, and the checkerboard behind
// transparent pixels.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(w.bytes.data()), std::streamsize(w.bytes.size()));
    return path;
}

std::string writeGif(const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::string path = testing::TempDir() + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// One still of width x height in red, `transparentColumns` at its right
// transparent, on a blue background colour.
std::string writeStill(const std::string& name, uint16_t width, uint16_t height, uint16_t transparentColumns)
{
    std::vector<uint8_t> pixels(size_t(width) * height, 0);
    for (uint16_t y = 0; y < height; ++y)
        for (uint16_t x = width - transparentColumns; x < width; ++x)
            pixels[size_t(y) * width + x] = 1;
    gifWriter w;
    w.header();
    w.screen({.width = width, .height = height, .globalTable = {{255, 0, 0}, {0, 0, 255}}, .backgroundIndex = 1});
    w.graphicControl({.transparencyFlag = 1, .transparentIndex = 1});
    w.image({.width = width, .height = height}, pixels);
    w.trailer();
    return writeGif(name, w.bytes);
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

// A running viewer on a private server: its window, its status line, its keys.
struct runningViewer {
    xvfbSession& server;
    pid_t pid = -1;
    std::string window;

    runningViewer(xvfbSession& on, const std::vector<std::string>& args) : server(on)
    {
        std::vector<std::string> argv = {GIFFRAMES_PATH, "play"};
        argv.insert(argv.end(), args.begin(), args.end());
        pid = server.spawn(argv);
        xvfbSession::pollUntil([&] {
            std::string found;
            // By process: a window of the viewer before may linger on the server a moment.
            if (server.run(
                    {"xdotool", "search", "--all", "--pid", std::to_string(pid), "--classname", "^gifframes$"},
                    &found) != 0 ||
                found.empty())
                return false;
            window = found.substr(0, found.find('\n'));
            return status().find(" | ") != std::string::npos || status().find(": ") != std::string::npos;
        });
    }
    ~runningViewer()
    {
        if (pid > 0 && xvfbSession::waitExit(pid, 0) == -2) {
            kill(pid, SIGKILL);
            xvfbSession::waitExit(pid, xvfbSession::patientMs);
        }
        // Until its window has left the server too.
        xvfbSession::pollUntil([&] {
            std::string found;
            server.run({"xdotool", "search", "--classname", "^gifframes$"}, &found);
            return found.empty();
        });
    }
    std::string status() const
    {
        std::string name;
        server.run({"xdotool", "getwindowname", window}, &name);
        return name.substr(0, name.find('\n'));
    }
    // Presses `key` and waits until the status line holds `expected`.
    bool press(const std::string& key, const std::string& expected) const
    {
        server.run({"xdotool", "key", "--window", window, key});
        return xvfbSession::pollUntil([&] { return status().find(expected) != std::string::npos; });
    }
    pixelBox windowGeometry() const
    {
        std::string shell;
        server.run({"xdotool", "getwindowgeometry", "--shell", window}, &shell);
        pixelBox box;
        auto value = [&](const char* name) {
            size_t at = shell.find(std::string(name) + "=");
            return at == std::string::npos ? -1 : std::atoi(shell.c_str() + at + std::strlen(name) + 1);
        };
        box.left = value("X");
        box.top = value("Y");
        box.right = box.left + value("WIDTH");
        box.bottom = box.top + value("HEIGHT");
        return box;
    }
};

bool viewerToolsInstalled()
{
    for (const char* tool : {"Xvfb", "xwd", "xdotool"})
        if (!xvfbSession::installed(tool))
            return false;
    return true;
}

} // namespace

TEST(gifframesPlay, keysStepPauseZoomAndMoveBetweenFilesAsTheStatusLineTells)
{
    if (!viewerToolsInstalled())
        GTEST_SKIP() << "Xvfb, xwd or xdotool is not installed";
    xvfbSession server;
    ASSERT_TRUE(server.start(1024, 768));
    std::string gif = writeTwoFrameGif();
    std::string bad = writeGif("playTestNotAGif.gif", {'J', 'F', 'I', 'F', 0, 0, 0});
    runningViewer viewer(server, {gif, bad, "--zoom", "2"});
    ASSERT_NE(viewer.window, "");
    EXPECT_EQ(viewer.status().rfind("playTestTwoFrames.gif [1/2] | frame ", 0), 0u) << viewer.status();

    struct keyCase {
        const char* key;
        const char* statusHolds;
    } keys[] = {
        {"space", "| paused"},
        {"Home", "frame 1 of 2 | 100 ms | play 1 | 2x | paused"},
        {"Right", "frame 2 of 2"},
        {"Right", "frame 1 of 2"},
        {"Left", "frame 2 of 2"},
        {"equal", "| 3x"},
        {"minus", "frame 2 of 2 | 100 ms | play 1 | 2x | paused"},
        {"n", "playTestNotAGif.gif [2/2]: not a GIF file"},
        {"Next", "playTestTwoFrames.gif [1/2] | frame 1 of 2"},
        {"p", "playTestNotAGif.gif [2/2]: "},
        {"Prior", "playTestTwoFrames.gif [1/2]"},
        {"0", "| 16x"},
        {"space", "| 16x"},
    };
    for (const keyCase& k : keys)
        EXPECT_TRUE(viewer.press(k.key, k.statusHolds)) << k.key << " left the status at " << viewer.status();
    EXPECT_EQ(viewer.status().find("paused"), std::string::npos) << viewer.status();

    // Paused at zoom 2 on the second, blue frame: 40 x 20 of blue, no red.
    ASSERT_TRUE(viewer.press("space", "| paused"));
    ASSERT_TRUE(viewer.press("minus", "| 15x"));
    for (int zoom = 15; zoom > 2; --zoom)
        ASSERT_TRUE(viewer.press("minus", "| " + std::to_string(zoom - 1) + "x"));
    ASSERT_TRUE(viewer.press("Home", "frame 1 of 2"));
    ASSERT_TRUE(viewer.press("Right", "frame 2 of 2"));
    xwdImage shot;
    pixelBox blue;
    xvfbSession::pollUntil([&] {
        blue = server.screenshot(&shot) ? boxOf(shot, patternBlue) : pixelBox{};
        return blue.right - blue.left == 40 && boxOf(shot, patternRed).right == 0;
    });
    EXPECT_EQ(blue.right - blue.left, 40);
    EXPECT_EQ(blue.bottom - blue.top, 20);
    EXPECT_EQ(boxOf(shot, patternRed), pixelBox{});

    // A file failed: the viewer ends with 1.
    server.run({"xdotool", "key", "--window", viewer.window, "Escape"});
    EXPECT_EQ(xvfbSession::waitExit(viewer.pid, xvfbSession::patientMs), 1);
}

TEST(gifframesPlay, aFolderStandsForTheGifsInItInNameOrder)
{
    if (!viewerToolsInstalled())
        GTEST_SKIP() << "Xvfb, xwd or xdotool is not installed";
    xvfbSession server;
    ASSERT_TRUE(server.start(1024, 768));
    const std::string folder = testing::TempDir() + "playTestFolder";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder + "/more.gif"); // a folder, not a GIF
    for (const char* name : {"b.gif", "A.GIF"})
        std::filesystem::copy_file(writeTwoFrameGif(), folder + "/" + name);
    std::ofstream(folder + "/notes.txt") << "not a GIF";
    // A fifo named like a GIF is no file to show: opening it would wait for ever.
    ASSERT_EQ(mkfifo((folder + "/c.gif").c_str(), 0600), 0);
    runningViewer viewer(server, {folder});
    ASSERT_NE(viewer.window, "");
    EXPECT_EQ(viewer.status().rfind("A.GIF [1/2] | frame ", 0), 0u) << viewer.status();
    EXPECT_TRUE(viewer.press("Next", "b.gif [2/2] | frame ")) << viewer.status();
    std::filesystem::remove_all(folder);
}

TEST(gifframesPlay, theWindowFitsTheAnimationWithinTheDesktopOverACheckerboard)
{
    if (!viewerToolsInstalled())
        GTEST_SKIP() << "Xvfb, xwd or xdotool is not installed";
    xvfbSession server;
    ASSERT_TRUE(server.start(1024, 768));
    struct fitCase {
        uint16_t width, height;
        std::string zoom;
        int32_t windowWidth, windowHeight; // the title strip's 40 rows included
    } cases[] = {
        {32, 16, "4", 640, 200},      // small: the status line's room
        {900, 300, "1", 900, 340},    // wide: its own size
        {300, 200, "3", 900, 640},    // zoomed
        {2000, 1000, "1", 1008, 524}, // larger than the desktop: scaled down, same shape
    };
    for (const fitCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + c.zoom);
        std::string still = writeStill("playTestStill.gif", c.width, c.height, c.width / 2);
        runningViewer viewer(server, {still, "--zoom", c.zoom});
        ASSERT_NE(viewer.window, "");
        pixelBox window;
        xvfbSession::pollUntil([&] {
            window = viewer.windowGeometry();
            return window.right - window.left == c.windowWidth && window.bottom - window.top == c.windowHeight;
        });
        EXPECT_EQ(window.right - window.left, c.windowWidth);
        EXPECT_EQ(window.bottom - window.top, c.windowHeight);
        if (c.width == 32) {
            // The transparent right half shows the checkerboard, not the
            // background colour: red only on the left half, no blue at all,
            // both checker greys right of the red.
            xwdImage shot;
            pixelBox red;
            xvfbSession::pollUntil([&] {
                red = server.screenshot(&shot) ? boxOf(shot, patternRed) : pixelBox{};
                return red.right - red.left == 64;
            });
            EXPECT_EQ(red.right - red.left, 64);
            EXPECT_EQ(red.bottom - red.top, 64);
            EXPECT_EQ(boxOf(shot, patternBlue), pixelBox{});
            pixelBox rightHalf = {red.right, red.top, red.right + 64, red.bottom};
            for (uint32_t grey : {0xCCCCCCu, 0x999999u}) {
                pixelBox box = boxOf(shot, grey);
                EXPECT_TRUE(box.left <= rightHalf.left && box.right >= rightHalf.right) << std::hex << grey;
            }
        }
        // Ended by runningViewer: a key sent now could reach the next viewer.
    }
}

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
        {{"play", gif}, 1}, // no display to open a window on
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
