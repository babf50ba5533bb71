// The SDL backend on a real X server of our own (Xvfb): what reaches the
// screen is checked in an xwd screenshot, and keys and clicks sent with
// xdotool come back as input events. Skipped where Xvfb, xwd or xdotool
// are not installed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/sdl/sdlBackend.h"
#include "tests/sdl/sdlTestPattern.h"
#include "tests/sdl/xvfbSession.h"

namespace {

class sdlXvfb : public ::testing::Test {
protected:
    xvfbSession server;
    const int32_t serverWidth, serverHeight;

    sdlXvfb(int32_t width, int32_t height) : serverWidth(width), serverHeight(height) { }

    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xwd", "xdotool"}) {
            if (!xvfbSession::installed(tool))
                GTEST_SKIP() << tool << " is not installed";
        }
        ASSERT_TRUE(server.start(serverWidth, serverHeight));
        server.useInThisProcess();
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    void TearDown() override
    {
        sdlScreenBackend.close();
        unsetenv("SDL_VIDEODRIVER");
        server.stop();
    }

    // The window appears when the server has mapped it; until then a
    // screenshot shows the bare root. Serves input (exposures redraw) between tries.
    bool screenshotUntil(const std::function<bool(const xwdImage&)>& shows, xwdImage* shot)
    {
        return xvfbSession::pollUntil([&] {
            inputEvent ignored;
            while (sdlScreenBackend.waitInput(&ignored, 50)) {
            }
            return server.screenshot(shot) && shows(*shot);
        });
    }

    // Input events until one satisfies `wanted`, for up to xvfbSession::patientMs.
    bool waitForInput(const std::function<bool(const inputEvent&)>& wanted, inputEvent* found)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(xvfbSession::patientMs);
        while (true) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !sdlScreenBackend.waitInput(found, uint32_t(left.count())))
                return false;
            if (wanted(*found))
                return true;
        }
    }

    std::string windowId() const
    {
        sdlWindowInfo info;
        sdlGetWindowInfo(&info);
        return std::to_string(info.x11Window);
    }
};

// A desktop with room for the portrait screen, and one too small for it.
class sdlXvfbDesktop : public sdlXvfb {
protected:
    sdlXvfbDesktop() : sdlXvfb(1024, 768) { }
};
class sdlXvfbSmallDesktop : public sdlXvfb {
protected:
    sdlXvfbSmallDesktop() : sdlXvfb(640, 480) { }
};

} // namespace

TEST_F(sdlXvfbDesktop, showsTheScreenPixelForPixelAndReportsKeys)
{
    sdlScreenBackend.setTitle("sdlXvfbTest");
    ASSERT_TRUE(sdlScreenBackend.open(480, 640));
    sdlWindowInfo info;
    ASSERT_TRUE(sdlGetWindowInfo(&info));
    ASSERT_NE(info.x11Window, 0u);
    EXPECT_EQ(info.size.width, 480);
    EXPECT_EQ(info.size.height, 640);

    testScreen pattern = quadrantPattern(480, 640, 300, 500);
    sdlScreenBackend.present(pattern.pixels.data(), 480, 640, 480);
    xwdImage shot;
    auto shows = [&](const xwdImage& image) {
        // Every pixel of the window is the screen's, the dot included.
        if (image.width < info.x + 480 || image.height < info.y + 640 || info.x < 0 || info.y < 0)
            return false;
        for (int32_t y = 0; y < 640; ++y)
            for (int32_t x = 0; x < 480; ++x)
                if (image.at(info.x + x, info.y + y) != pattern.at(x, y))
                    return false;
        return true;
    };
    ASSERT_TRUE(screenshotUntil(shows, &shot)) << "window at " << info.x << "," << info.y;

    struct keyCase {
        const char* keys;
        inputKind kind;
        uint32_t virtualKey;
        bool control;
    } cases[] = {
        {"a", inputKind::keyDown, 'A', false},       {"7", inputKind::keyDown, '7', false},
        {"Return", inputKind::keyDown, 0x0D, false}, {"Escape", inputKind::keyDown, 0x1B, false},
        {"ctrl+q", inputKind::keyDown, 'Q', true},   {"F2", inputKind::rotate, 0, false},
    };
    for (const keyCase& k : cases) {
        ASSERT_EQ(server.run({"xdotool", "key", "--window", windowId(), k.keys}), 0);
        inputEvent event;
        ASSERT_TRUE(waitForInput(
            [&](const inputEvent& e) { return e.kind == k.kind && e.virtualKey == k.virtualKey; }, &event))
            << k.keys;
        EXPECT_EQ(event.control, k.control) << k.keys;
    }
}

TEST_F(sdlXvfbSmallDesktop, showsTheScreenScaledAndClicksMapBack)
{
    ASSERT_TRUE(sdlScreenBackend.open(480, 640));
    sdlWindowInfo info;
    ASSERT_TRUE(sdlGetWindowInfo(&info));
    EXPECT_EQ(info.size.width, 324);
    EXPECT_EQ(info.size.height, 432);

    testScreen pattern = quadrantPattern(480, 640, 300, 500);
    sdlScreenBackend.present(pattern.pixels.data(), 480, 640, 480);
    xwdImage shot;
    auto shows = [&](const xwdImage& image) {
        auto at = [&](int32_t x, int32_t y) { return image.at(info.x + x, info.y + y); };
        return info.x >= 0 && info.y >= 0 && image.width >= info.x + 324 && image.height >= info.y + 432 &&
               nearColour(at(40, 40), patternRed) && nearColour(at(280, 40), patternGreen) &&
               nearColour(at(40, 390), patternBlue) && nearColour(at(280, 390), patternWhite);
    };
    ASSERT_TRUE(screenshotUntil(shows, &shot));

    // The window's middle is the screen's middle.
    ASSERT_EQ(server.run({"xdotool", "mousemove", "--window", windowId(), "162", "216", "click", "1"}), 0);
    inputEvent event;
    ASSERT_TRUE(waitForInput([](const inputEvent& e) { return e.kind == inputKind::mouseDown; }, &event));
    EXPECT_EQ(event.x, 240);
    EXPECT_EQ(event.y, 320);
    EXPECT_EQ(event.button, 0);
    ASSERT_TRUE(waitForInput([](const inputEvent& e) { return e.kind == inputKind::mouseUp; }, &event));

    // Turned to landscape, the screen fits the desktop's width instead.
    sdlScreenBackend.resize(640, 480);
    ASSERT_TRUE(sdlGetWindowInfo(&info));
    EXPECT_EQ(info.size.width, 576);
    EXPECT_EQ(info.size.height, 432);
}

TEST(xwd, truncatedOrForeignDumpsAreRefused)
{
    // A 1 x 1 true-colour dump, 32 bits per pixel, least significant byte first.
    std::string dump(100, '\0');
    auto put = [&](int field, uint32_t v) {
        for (int b = 0; b < 4; ++b)
            dump[size_t(field * 4 + b)] = char(v >> (24 - 8 * b));
    };
    const uint32_t header[25] = {100, 7, 2, 24, 1, 1, 0, 0, 32, 0, 32, 32, 4, 4, 0xFF0000, 0xFF00, 0xFF};
    for (int i = 0; i < 25; ++i)
        put(i, header[i]);
    dump += std::string("\x33\x22\x11\x00", 4);
    xwdImage image;
    ASSERT_TRUE(readXwd(dump, &image));
    EXPECT_EQ(image.at(0, 0), 0x112233u);

    for (size_t length : {size_t(0), size_t(50), dump.size() - 1})
        EXPECT_FALSE(readXwd(std::string_view(dump).substr(0, length), &image)) << length;
    std::string otherVersion = dump;
    otherVersion[7] = 6;
    EXPECT_FALSE(readXwd(otherVersion, &image));
    EXPECT_TRUE(image.pixels.empty());
}
