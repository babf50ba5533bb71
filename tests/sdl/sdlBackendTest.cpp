// The SDL backend on SDL's dummy video driver: opening, presenting pixel for
// pixel and scaled, rotation, waiting with a timeout, waking and presenting
// from another thread, and failing cleanly where there is no display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "platform/sdl/sdlBackend.h"
#include "tests/sdl/sdlTestPattern.h"

namespace {

class sdlDummy : public ::testing::Test {
protected:
    void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }
    void TearDown() override
    {
        sdlScreenBackend.close();
        unsetenv("SDL_VIDEODRIVER");
    }
    static void present(const testScreen& s)
    {
        sdlScreenBackend.present(s.pixels.data(), s.width, s.height, s.width);
    }
    static testScreen shown()
    {
        testScreen s{0, 0, {}};
        sdlWindowSize size;
        EXPECT_TRUE(sdlReadWindowPixels(&s.pixels, &size));
        s.width = size.width;
        s.height = size.height;
        return s;
    }
};

} // namespace

TEST(sdlFit, theScreenKeepsItsSizeUnlessTheDesktopIsSmaller)
{
    struct fitCase {
        int32_t screenW, screenH, desktopW, desktopH, expectW, expectH;
    } cases[] = {
        {480, 640, 1920, 1080, 480, 640}, // fits: pixel for pixel
        {640, 480, 1024, 768, 640, 480},
        {480, 640, 1024, 688, 480, 640},    // exactly the room left for decorations
        {480, 640, 1024, 687, 479, 639},    // one pixel short: scaled, shape kept
        {480, 640, 640, 480, 324, 432},     // height decides
        {3000, 1000, 1024, 768, 1008, 336}, // width decides
        {480, 640, 10, 10, 1, 1},           // never below one pixel
    };
    for (const fitCase& c : cases) {
        sdlWindowSize size = sdlFitScreen(c.screenW, c.screenH, c.desktopW, c.desktopH);
        EXPECT_EQ(size.width, c.expectW)
            << c.screenW << "x" << c.screenH << " on " << c.desktopW << "x" << c.desktopH;
        EXPECT_EQ(size.height, c.expectH)
            << c.screenW << "x" << c.screenH << " on " << c.desktopW << "x" << c.desktopH;
    }
}

TEST(sdlFit, windowPixelsMapBackToScreenPixels)
{
    struct mapCase {
        int32_t wx, wy;
        sdlWindowSize window;
        int32_t expectX, expectY;
    } cases[] = {
        {123, 456, {480, 640}, 123, 456}, // unscaled: the same pixel
        {162, 216, {324, 432}, 240, 320}, // scaled by 0.675
        {0, 0, {324, 432}, 0, 0},         {323, 431, {324, 432}, 478, 638},
        {-5, 9999, {324, 432}, 0, 639}, // outside the window (a drag): clamped
    };
    for (const mapCase& c : cases) {
        int32_t x = -1, y = -1;
        sdlWindowToScreen(c.wx, c.wy, c.window, 480, 640, &x, &y);
        EXPECT_EQ(x, c.expectX) << c.wx << "," << c.wy;
        EXPECT_EQ(y, c.expectY) << c.wx << "," << c.wy;
    }
}

TEST_F(sdlDummy, presentsThePixelsAsTheyAreAndFollowsRotation)
{
    sdlScreenBackend.setTitle("PellandorPPC");
    ASSERT_TRUE(sdlScreenBackend.open(480, 640));
    sdlWindowInfo info;
    ASSERT_TRUE(sdlGetWindowInfo(&info));
    EXPECT_EQ(info.size.width, 480);
    EXPECT_EQ(info.size.height, 640);

    // A pitch wider than the width: only the first `width` pixels of a row count.
    testScreen portrait = quadrantPattern(480, 640, 300, 500);
    std::vector<uint32_t> padded(size_t(500) * 640, 0x123456);
    for (int32_t y = 0; y < 640; ++y)
        std::copy_n(&portrait.pixels[size_t(y) * 480], 480, &padded[size_t(y) * 500]);
    sdlScreenBackend.present(padded.data(), 480, 640, 500);
    testScreen got = shown();
    EXPECT_EQ(got.width, 480);
    EXPECT_EQ(got.pixels, portrait.pixels);

    sdlScreenBackend.resize(640, 480);
    ASSERT_TRUE(sdlGetWindowInfo(&info));
    EXPECT_EQ(info.size.width, 640);
    EXPECT_EQ(info.size.height, 480);
    EXPECT_EQ(info.screen.width, 640);
    testScreen landscape = quadrantPattern(640, 480, 400, 300);
    present(landscape);
    got = shown();
    EXPECT_EQ(got.width, 640);
    EXPECT_EQ(got.pixels, landscape.pixels);
}

TEST_F(sdlDummy, aScreenLargerThanTheDesktopIsScaledDown)
{
    // The dummy driver's desktop is 1024 x 768.
    ASSERT_TRUE(sdlScreenBackend.open(3000, 1000));
    testScreen big = quadrantPattern(3000, 1000, 2000, 800);
    present(big);
    testScreen got = shown();
    EXPECT_EQ(got.width, 1008);
    EXPECT_EQ(got.height, 336);
    EXPECT_TRUE(nearColour(got.at(100, 50), patternRed));
    EXPECT_TRUE(nearColour(got.at(900, 50), patternGreen));
    EXPECT_TRUE(nearColour(got.at(100, 300), patternBlue));
    EXPECT_TRUE(nearColour(got.at(900, 300), patternWhite));
}

TEST_F(sdlDummy, waitsWakesAndPresentsAcrossThreads)
{
    ASSERT_TRUE(sdlScreenBackend.open(64, 48));
    inputEvent event;
    // Nothing to report: a poll and a short wait both come back empty.
    EXPECT_FALSE(sdlScreenBackend.waitInput(&event, 0));
    EXPECT_FALSE(sdlScreenBackend.waitInput(&event, 5));

    // Waking from another thread ends an unbounded wait; wakes that pile up
    // before the owner looks count once.
    std::thread([] {
        sdlScreenBackend.wake();
        sdlScreenBackend.wake();
    }).join();
    ASSERT_TRUE(sdlScreenBackend.waitInput(&event, INFINITE));
    EXPECT_EQ(event.kind, inputKind::wake);
    EXPECT_FALSE(sdlScreenBackend.waitInput(&event, 0));

    std::thread waker([] { sdlScreenBackend.wake(); });
    ASSERT_TRUE(sdlScreenBackend.waitInput(&event, INFINITE));
    EXPECT_EQ(event.kind, inputKind::wake);
    waker.join();

    // A frame presented on another thread reaches the window when the owner next waits.
    testScreen picture = quadrantPattern(64, 48, 40, 30);
    std::thread([&] { present(picture); }).join();
    EXPECT_FALSE(sdlScreenBackend.waitInput(&event, 0));
    EXPECT_EQ(shown().pixels, picture.pixels);
}

TEST_F(sdlDummy, withoutADisplayOpenFailsAndEveryCallIsHarmless)
{
    // SDL left to pick its driver finds no display and would fall back to one
    // that shows nothing; the backend refuses that.
    unsetenv("SDL_VIDEODRIVER");
    std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    std::string wayland = getenv("WAYLAND_DISPLAY") ? getenv("WAYLAND_DISPLAY") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_FALSE(sdlScreenBackend.open(480, 640));
    setenv("SDL_VIDEODRIVER", "x11", 1);
    EXPECT_FALSE(sdlScreenBackend.open(480, 640));
    // A display variable that names nothing reachable: SDL's own probing
    // ends on the driver that shows nothing, which is refused too.
    unsetenv("SDL_VIDEODRIVER");
    setenv("DISPLAY", ":none", 1);
    EXPECT_FALSE(sdlScreenBackend.open(480, 640));
    unsetenv("DISPLAY");
    if (!display.empty())
        setenv("DISPLAY", display.c_str(), 1);
    if (!wayland.empty())
        setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);

    testScreen picture = quadrantPattern(8, 8, 1, 1);
    inputEvent event;
    present(picture);
    sdlScreenBackend.resize(8, 8);
    sdlScreenBackend.setTitle("closed");
    sdlScreenBackend.raise();
    sdlScreenBackend.wake();
    EXPECT_FALSE(sdlScreenBackend.waitInput(&event, 0));
    sdlWindowInfo info;
    EXPECT_FALSE(sdlGetWindowInfo(&info));
    EXPECT_FALSE(sdlScreenBackend.open(0, 640));
    sdlScreenBackend.close();
}
