// gifframes play as a user meets it: on a private Xvfb a two-frame GIF
// shows at its zoom and moves on to its second frame, Escape ends the viewer
// with status 0; without a display, or with bad arguments, it says so. The
// viewer's keys, its status line (the window's title), the window sized to
// the animation within the desktop and centred on it, kept on it as it
// grows, resized by the user and full screen, the mouse's wheel, drag and
// click, and the backgrounds behind transparent pixels.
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
#include "tests/support/scratchFolder.h"
#include "tools/gifwrite/gifWriter.h"

namespace {

// Where a test keeps a file: its own process's folder, as other checkouts
// and flavours run these tests at the same time and a viewer of theirs must
// never open a file of ours while it is being rewritten.
std::string scratchPath(const std::string& name) { return (scratchFolder() / name).string(); }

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
    std::string path = scratchPath("playTestTwoFrames.gif");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(w.bytes.data()), std::streamsize(w.bytes.size()));
    return path;
}

std::string writeGif(const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::string path = scratchPath(name);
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
            if (server.run({"xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(pid),
                            "--classname", "^gifframes$"},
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
    // The first status line can come before the window has its width.
    xvfbSession::pollUntil([&] { return viewer.status().find("| \u2026 [1/2]") != std::string::npos; });
    EXPECT_EQ(viewer.status().rfind("frame ", 0), 0u) << viewer.status();
    // The window is too narrow for the name: the status line gives its room to the rest.
    EXPECT_NE(viewer.status().find("| \u2026 [1/2]"), std::string::npos) << viewer.status();

    struct keyCase {
        const char* key;
        const char* statusHolds;
    } keys[] = {
        {"space", "| paused"},
        {"Home", "frame 1 of 2 | 100 ms | 200% | play 1 | paused | \u2026 [1/2]"},
        {"Right", "frame 2 of 2"},
        {"Right", "frame 1 of 2"},
        {"Left", "frame 2 of 2"},
        {"End", "frame 2 of 2"},
        {"Home", "frame 1 of 2"},
        {"End", "frame 2 of 2"},
        {"equal", "| 300% |"},
        {"minus", "frame 2 of 2 | 100 ms | 200% | play 1 | paused"},
        {"n", "[2/2]: not a GIF file"},
        {"Next", "frame 1 of 2 | 100 ms | 200% | play 1 | paused | \u2026 [1/2]"},
        {"p", "[2/2]: not a GIF file"},
        {"Prior", "\u2026 [1/2]"},
        {"0", "| 1600% |"},
        {"space", "| 1600% |"},
    };
    for (const keyCase& k : keys)
        EXPECT_TRUE(viewer.press(k.key, k.statusHolds)) << k.key << " left the status at " << viewer.status();
    EXPECT_EQ(viewer.status().find("paused"), std::string::npos) << viewer.status();

    // Paused at zoom 2 on the second, blue frame: 40 x 20 of blue, no red.
    ASSERT_TRUE(viewer.press("space", "| paused"));
    ASSERT_TRUE(viewer.press("minus", "| 1500% |"));
    for (int zoom = 15; zoom > 2; --zoom)
        ASSERT_TRUE(viewer.press("minus", "| " + std::to_string(zoom - 1) + "00% |"));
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
    const std::string folder = scratchPath("playTestFolder");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder + "/more.gif"); // a folder, not a GIF
    // Wide enough for the names to show beside the rest of the status line.
    for (const char* name : {"b.gif", "A.GIF"})
        std::filesystem::copy_file(writeStill("playTestWide.gif", 900, 20, 0), folder + "/" + name);
    std::ofstream(folder + "/notes.txt") << "not a GIF";
    // A fifo named like a GIF is no file to show: opening it would wait for ever.
    ASSERT_EQ(mkfifo((folder + "/c.gif").c_str(), 0600), 0);
    runningViewer viewer(server, {folder, "--zoom", "1"});
    ASSERT_NE(viewer.window, "");
    EXPECT_NE(viewer.status().find("| A.GIF [1/2]"), std::string::npos) << viewer.status();
    EXPECT_TRUE(viewer.press("Next", "| b.gif [2/2]")) << viewer.status();
    std::filesystem::remove_all(folder);
}

TEST(gifframesPlay, theWindowFitsThePictureCentredOnTheDesktopWithTheCheckerboardOnlyUnderIt)
{
    if (!viewerToolsInstalled())
        GTEST_SKIP() << "Xvfb, xwd or xdotool is not installed";
    xvfbSession server;
    ASSERT_TRUE(server.start(1024, 768));
    // The desktop leaves 1008 x 720 for a window (its frame's room), the
    // title strip's 40 rows of it for the status line.
    struct fitCase {
        uint16_t width, height;
        std::string zoom; // "" fits the picture to the desktop
        int32_t windowWidth, windowHeight;
        const char* percent;
    } cases[] = {
        {32, 16, "", 512, 296, "| 1600% |"},    // small: the largest whole zoom that fits
        {20, 10, "1", 320, 160, "| 100% |"},    // tiny at 1: the smallest window
        {900, 300, "1", 900, 340, "| 100% |"},  // wide: its own size
        {300, 200, "3", 900, 640, "| 300% |"},  // zoomed
        {300, 200, "", 900, 640, "| 300% |"},   // fitted: the same
        {2000, 1000, "", 1008, 544, "| 50% |"}, // larger than the desktop: scaled down whole
        {1600, 1200, "", 907, 720, "| 57% |"},  // and in the other direction
    };
    for (const fitCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + c.zoom);
        std::string still = writeStill("playTestStill.gif", c.width, c.height, c.width / 2);
        std::vector<std::string> args = {still};
        if (!c.zoom.empty())
            args.insert(args.end(), {"--zoom", c.zoom});
        runningViewer viewer(server, args);
        ASSERT_NE(viewer.window, "");
        // The size, the place and the zoom each come with their own request:
        // waited for together, as a busy machine can show one before another.
        pixelBox window;
        xvfbSession::pollUntil([&] {
            window = viewer.windowGeometry();
            return window.right - window.left == c.windowWidth && window.bottom - window.top == c.windowHeight &&
                   window.left == (1024 - c.windowWidth) / 2 && window.top == (768 - c.windowHeight) / 2 &&
                   viewer.status().find(c.percent) != std::string::npos;
        });
        EXPECT_EQ(window.right - window.left, c.windowWidth);
        EXPECT_EQ(window.bottom - window.top, c.windowHeight);
        EXPECT_EQ(window.left, (1024 - c.windowWidth) / 2);
        EXPECT_EQ(window.top, (768 - c.windowHeight) / 2);
        EXPECT_NE(viewer.status().find(c.percent), std::string::npos) << viewer.status();
        if (c.width == 32) {
            // The transparent right half shows the checkerboard, not the
            // background colour: red only on the left half, no blue at all,
            // both checker greys right of the red and nowhere past the picture.
            xwdImage shot;
            pixelBox red;
            xvfbSession::pollUntil([&] {
                red = server.screenshot(&shot) ? boxOf(shot, patternRed) : pixelBox{};
                return red.right - red.left == 256;
            });
            EXPECT_EQ(red.right - red.left, 256);
            EXPECT_EQ(red.bottom - red.top, 256);
            EXPECT_EQ(boxOf(shot, patternBlue), pixelBox{});
            pixelBox rightHalf = {red.right, red.top, red.right + 256, red.bottom};
            for (uint32_t grey : {0xCCCCCCu, 0x999999u})
                EXPECT_EQ(boxOf(shot, grey), rightHalf) << std::hex << grey;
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

// A still of width x height, red left of `split` and blue from it on, opaque.
std::string writeHalves(const std::string& name, uint16_t width, uint16_t height, uint16_t split)
{
    std::vector<uint8_t> pixels(size_t(width) * height, 0);
    for (uint16_t y = 0; y < height; ++y)
        for (uint16_t x = split; x < width; ++x)
            pixels[size_t(y) * width + x] = 1;
    gifWriter w;
    w.header();
    w.screen({.width = width, .height = height, .globalTable = {{255, 0, 0}, {0, 0, 255}}});
    w.image({.width = width, .height = height}, pixels);
    w.trailer();
    return writeGif(name, w.bytes);
}

// Polls the window's geometry until it is `wanted`; the last one seen.
pixelBox geometryOnceItIs(const runningViewer& viewer, const pixelBox& wanted)
{
    pixelBox window;
    xvfbSession::pollUntil([&] {
        window = viewer.windowGeometry();
        return window == wanted;
    });
    return window;
}

TEST(gifframesPlay, theWindowGrowsInPlaceStaysOnTheDesktopFollowsTheUserAndGoesFullScreen)
{
    if (!viewerToolsInstalled())
        GTEST_SKIP() << "Xvfb, xwd or xdotool is not installed";
    xvfbSession server;
    ASSERT_TRUE(server.start(1280, 1024));
    runningViewer viewer(server, {writeHalves("playTestHalves.gif", 200, 100, 100), "--zoom", "2"});
    ASSERT_NE(viewer.window, "");
    // 400 x 200 and the title strip, centred.
    EXPECT_EQ(geometryOnceItIs(viewer, {440, 392, 840, 632}), (pixelBox{440, 392, 840, 632}));
    // One zoom more: it grows from where it is.
    ASSERT_TRUE(viewer.press("equal", "| 300% |"));
    EXPECT_EQ(geometryOnceItIs(viewer, {440, 392, 1040, 732}), (pixelBox{440, 392, 1040, 732}));
    // Moved near the corner, it grows only as far back as it must to stay whole.
    server.run({"xdotool", "windowmove", viewer.window, "1000", "600"});
    EXPECT_EQ(geometryOnceItIs(viewer, {1000, 600, 1600, 940}).left, 1000);
    ASSERT_TRUE(viewer.press("equal", "| 400% |"));
    EXPECT_EQ(geometryOnceItIs(viewer, {480, 584, 1280, 1024}), (pixelBox{480, 584, 1280, 1024}));

    // The user's size: an explicit zoom stays (the picture is panned), a
    // fitted picture follows the window at whole zooms, then below them.
    server.run({"xdotool", "windowsize", viewer.window, "300", "300"});
    EXPECT_TRUE(xvfbSession::pollUntil(
        [&] { return viewer.windowGeometry().right - viewer.windowGeometry().left == 300; }));
    EXPECT_NE(viewer.status().find("| 400% |"), std::string::npos) << viewer.status();
    ASSERT_TRUE(viewer.press("0", "| 600% |")); // fitted to the desktop: 1200 x 600
    struct sizeCase {
        const char *width, *height, *percent;
    } sizes[] = {{"500", "300", "| 200% |"}, {"300", "200", "| 100% |"}, {"160", "120", "| 80% |"}};
    for (const sizeCase& size : sizes) {
        server.run({"xdotool", "windowsize", viewer.window, size.width, size.height});
        EXPECT_TRUE(xvfbSession::pollUntil([&] {
            return viewer.status().find(size.percent) != std::string::npos;
        })) << size.width
            << "x" << size.height << ": " << viewer.status();
    }

    // Full screen with F or F11, and back to the window as it was.
    const pixelBox windowed = viewer.windowGeometry();
    for (const char* key : {"f", "F11"}) {
        ASSERT_TRUE(viewer.press(key, "| 600% |")); // 1280 x 984 holds 200 x 100 six times whole
        EXPECT_EQ(geometryOnceItIs(viewer, {0, 0, 1280, 1024}), (pixelBox{0, 0, 1280, 1024}));
        ASSERT_TRUE(viewer.press(key, "| 80% |"));
        EXPECT_EQ(geometryOnceItIs(viewer, windowed), windowed);
    }
}

TEST(gifframesPlay, theWheelZoomsAboutThePointerADragPansAndAClickPauses)
{
    if (!viewerToolsInstalled())
        GTEST_SKIP() << "Xvfb, xwd or xdotool is not installed";
    xvfbSession server;
    ASSERT_TRUE(server.start(1280, 1024));
    // Red left of column 100, blue right of it: where that edge shows tells
    // where the picture lies.
    runningViewer viewer(server, {writeHalves("playTestHalves.gif", 200, 100, 100), "--zoom", "2"});
    ASSERT_NE(viewer.window, "");
    const pixelBox window = geometryOnceItIs(viewer, {440, 392, 840, 632});
    const int32_t pictureTop = window.top + 40;
    auto edgeAt = [&](int32_t wanted) {
        int32_t edge = -1;
        xvfbSession::pollUntil([&] {
            xwdImage shot;
            edge = server.screenshot(&shot) ? boxOf(shot, patternRed).right - window.left : -1;
            return edge == wanted;
        });
        return edge;
    };
    EXPECT_EQ(edgeAt(200), 200);
    auto mouse = [&](const std::vector<std::string>& action) {
        std::vector<std::string> argv = {"xdotool"};
        argv.insert(argv.end(), action.begin(), action.end());
        server.run(argv);
    };
    // The wheel up over column 100 of the window (picture column 50): at
    // 300% that column stays under the pointer, and the edge moves to 250.
    mouse({"mousemove", std::to_string(window.left + 100), std::to_string(pictureTop + 100)});
    mouse({"click", "4"});
    EXPECT_TRUE(xvfbSession::pollUntil([&] { return viewer.status().find("| 300% |") != std::string::npos; }))
        << viewer.status();
    EXPECT_EQ(edgeAt(250), 250);
    // A drag of 50 pixels to the left pans the picture with it.
    mouse({"mousedown", "1"});
    mouse({"mousemove", std::to_string(window.left + 75), std::to_string(pictureTop + 100)});
    mouse({"mousemove", std::to_string(window.left + 50), std::to_string(pictureTop + 100)});
    mouse({"mouseup", "1"});
    EXPECT_EQ(edgeAt(200), 200);
    EXPECT_EQ(viewer.status().find("paused"), std::string::npos) << viewer.status();
    // The wheel down goes back; a click pauses, another plays on.
    mouse({"click", "5"});
    EXPECT_TRUE(xvfbSession::pollUntil([&] { return viewer.status().find("| 200% |") != std::string::npos; }))
        << viewer.status();
    mouse({"click", "1"});
    EXPECT_TRUE(xvfbSession::pollUntil([&] { return viewer.status().find("| paused") != std::string::npos; }))
        << viewer.status();
    mouse({"click", "1"});
    EXPECT_TRUE(xvfbSession::pollUntil([&] { return viewer.status().find("| paused") == std::string::npos; }))
        << viewer.status();
}

TEST(gifframesPlay, bCyclesTheBackgroundUnderTransparentPixels)
{
    if (!viewerToolsInstalled())
        GTEST_SKIP() << "Xvfb, xwd or xdotool is not installed";
    xvfbSession server;
    ASSERT_TRUE(server.start(1024, 768));
    // 32 x 16, the right half transparent, blue the GIF's background colour.
    runningViewer viewer(server, {writeStill("playTestStill.gif", 32, 16, 16)});
    ASSERT_NE(viewer.window, "");
    const pixelBox window = geometryOnceItIs(viewer, {256, 236, 768, 532});
    // A point of the transparent half, and one of the window past the picture.
    const int32_t x = window.left + 256 + 100, y = window.top + 40 + 100;
    auto pixelAt = [&](int32_t atX, int32_t atY, uint32_t wanted) {
        uint32_t pixel = 0;
        xvfbSession::pollUntil([&] {
            xwdImage shot;
            pixel = server.screenshot(&shot) && atX < shot.width && atY < shot.height ? shot.at(atX, atY) : 0;
            return pixel == wanted;
        });
        return pixel;
    };
    uint32_t checker = pixelAt(x, y, 0xCCCCCC);
    EXPECT_TRUE(checker == 0xCCCCCC || checker == 0x999999) << std::hex << checker;
    for (uint32_t background : {0x000000u, 0xFFFFFFu, uint32_t(patternBlue)}) {
        server.run({"xdotool", "key", "--window", viewer.window, "b"});
        EXPECT_EQ(pixelAt(x, y, background), background);
    }
    server.run({"xdotool", "key", "--window", viewer.window, "b"});
    checker = pixelAt(x, y, 0xCCCCCC);
    EXPECT_TRUE(checker == 0xCCCCCC || checker == 0x999999) << std::hex << checker;
}

TEST(gifframesPlay, qAndCtrlQQuit)
{
    if (!viewerToolsInstalled())
        GTEST_SKIP() << "Xvfb, xwd or xdotool is not installed";
    for (const char* key : {"q", "ctrl+q"}) {
        // A server each: the press left without its release stays down on it.
        xvfbSession server;
        ASSERT_TRUE(server.start(1024, 768));
        runningViewer viewer(server, {writeTwoFrameGif()});
        ASSERT_NE(viewer.window, "") << key;
        // Only the press: the viewer is gone before a release could reach its window.
        server.run({"xdotool", "keydown", "--window", viewer.window, key});
        EXPECT_EQ(xvfbSession::waitExit(viewer.pid, xvfbSession::patientMs), 0) << key;
        viewer.pid = -1;
    }
}

TEST(gifframesPlay, theStatusLineShortensALongNameInTheMiddleAndTellsOfDamage)
{
    if (!viewerToolsInstalled())
        GTEST_SKIP() << "Xvfb, xwd or xdotool is not installed";
    xvfbSession server;
    ASSERT_TRUE(server.start(1024, 768));
    const std::string longName = "playTest" + std::string(120, 'x') + "TheEnd.gif";
    {
        runningViewer viewer(server, {writeStill(longName, 900, 50, 0), "--zoom", "1"});
        ASSERT_NE(viewer.window, "");
        const std::string status = viewer.status();
        EXPECT_EQ(status.rfind("frame ", 0), 0u) << status;
        EXPECT_NE(status.find(" ms | 100% | play 1 | "), std::string::npos) << status;
        EXPECT_NE(status.find("\u2026"), std::string::npos) << status;
        EXPECT_NE(status.find("| playTest"), std::string::npos) << status;
        EXPECT_NE(status.find("End.gif"), std::string::npos) << status;
        server.run({"xdotool", "key", "--window", viewer.window, "Escape"});
    }
    // The second image cut short: shown, and said to be damaged.
    gifWriter w;
    w.header();
    w.screen({.width = 20, .height = 10, .globalTable = {{255, 0, 0}, {0, 0, 255}}});
    w.graphicControl({.delayTime = 10});
    w.image({.width = 20, .height = 10}, std::vector<uint8_t>(200, 0));
    w.graphicControl({.delayTime = 10});
    w.image({.width = 20, .height = 10}, std::vector<uint8_t>(200, 1));
    std::vector<uint8_t> cut(w.bytes.begin(), w.bytes.end() - 6);
    runningViewer damaged(server, {writeGif("playTestDamaged.gif", cut)});
    ASSERT_NE(damaged.window, "");
    EXPECT_TRUE(xvfbSession::pollUntil([&] { return damaged.status().find("| damaged: ") != std::string::npos; }))
        << damaged.status();
    server.run({"xdotool", "key", "--window", damaged.window, "Escape"});
}

TEST(gifframesPlay, aFileThatCannotBeShownIsRefusedBeforeAnyWindowOpens)
{
    if (!viewerToolsInstalled())
        GTEST_SKIP() << "Xvfb, xwd or xdotool is not installed";
    xvfbSession server;
    ASSERT_TRUE(server.start(1024, 768));
    const std::string notAGif = writeGif("playTestNotAGif.gif", {'J', 'F', 'I', 'F', 0, 0, 0});
    struct refusedCase {
        std::string file, message;
    } cases[] = {
        {scratchPath("playTestNoSuch.gif"), "no such file"},
        {notAGif, "not a GIF file"},
    };
    for (const refusedCase& c : cases) {
        std::string output;
        int status = server.run({"sh", "-c", "exec \"$0\" play \"$1\" 2>&1", GIFFRAMES_PATH, c.file}, &output);
        EXPECT_EQ(status, 1) << output;
        EXPECT_EQ(output, "gifframes: " + c.file + ": " + c.message + "\n");
        std::string windows;
        server.run({"xdotool", "search", "--classname", "^gifframes$"}, &windows);
        EXPECT_EQ(windows, "");
    }
}

TEST(gifframesPlay, speedAndLeastDelayFromTheCommandLineAndTheBracketKeys)
{
    if (!viewerToolsInstalled())
        GTEST_SKIP() << "Xvfb, xwd or xdotool is not installed";
    xvfbSession server;
    ASSERT_TRUE(server.start(1024, 768));
    runningViewer viewer(server,
                         {writeStill("playTestWide.gif", 900, 20, 0), "--speed", "2", "--min-delay", "20"});
    ASSERT_NE(viewer.window, "");
    EXPECT_NE(viewer.status().find("| speed 2 |"), std::string::npos) << viewer.status();
    EXPECT_TRUE(viewer.press("bracketleft", "| play 1 | playTestWide.gif")) << viewer.status();
    EXPECT_TRUE(viewer.press("bracketleft", "| speed 0.5 |"));
    EXPECT_TRUE(viewer.press("bracketright", "| play 1 | playTestWide.gif")) << viewer.status();
    EXPECT_TRUE(viewer.press("bracketright", "| speed 2 |"));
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
        {{"play", gif, "--speed", "0"}, 2},
        {{"play", gif, "--speed", "fast"}, 2},
        {{"play", gif, "--min-delay", "-5"}, 2},
    };
    for (const playCase& c : cases) {
        std::vector<std::string> argv = {GIFFRAMES_PATH};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(none.run(argv), c.status) << c.args.back();
    }
}
