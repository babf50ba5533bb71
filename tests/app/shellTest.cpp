// The program as a user meets it, run in-process on the headless screen:
// the main window between the title strip and the menu bar, the pattern and
// both animations moving on with the clock, the load failures, the commands
// from the menu bar and the keyboard, a second instance and the shutdown.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "app/program/pellandorShell.h"
#include "app/program/shellRun.h"
#include "platform/headless/headlessBackend.h"
#include "platform/posix/devicePath.h"
#include "platform/window/windowSystem.h"
#include "tests/app/shellHarness.h"
#include "tests/resources/resImageBuilder.h"
#include "tests/support/socketPeer.h"

namespace {

constexpr COLORREF white = RGB(255, 255, 255);

bool inside(int32_t x, int32_t y, int32_t left, int32_t top, int32_t width, int32_t height)
{
    return x >= left && y >= top && x < left + width && y < top + height;
}

// What the main window's client shows at (x, y): the animations (when they
// are shown, at the given frame), the three squares, white elsewhere.
COLORREF expectedClientPixel(int32_t x, int32_t y, std::optional<int> frame)
{
    if (frame && inside(x, y, 0, 0, thirdAnimation.width * 2, thirdAnimation.height * 2)) {
        return thirdAnimation.frameColors[*frame];
    }
    if (frame && inside(x, y, 50, 100, firstAnimation.width, firstAnimation.height)) {
        return firstAnimation.frameColors[*frame];
    }
    for (int32_t corner : {0, 50, 100}) {
        if (inside(x, y, corner, corner, 50, 50)) {
            return patternColor;
        }
    }
    return white;
}

uint32_t screenColor(COLORREF c)
{
    return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

// Compares the whole client area with the expected picture.
void expectMainScreen(runningShell& shell, std::optional<int> frame)
{
    screenSnapshot screen = captureScreen();
    POINT origin = shell.clientOrigin();
    RECT client{};
    GetClientRect(mainWindow, &client);
    ASSERT_GT(client.right, 150);
    ASSERT_GT(client.bottom, 150);
    int mismatches = 0;
    for (int32_t y = 0; y < client.bottom; ++y) {
        for (int32_t x = 0; x < client.right; ++x) {
            uint32_t expected = screenColor(expectedClientPixel(x, y, frame));
            uint32_t actual = screen.at(origin.x + x, origin.y + y);
            if (actual != expected && mismatches++ < 5) {
                ADD_FAILURE() << "client pixel (" << x << ", " << y << ") is " << std::hex << actual
                              << ", expected " << expected;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

int32_t heightOf(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect.bottom - rect.top;
}

TEST(shellTest, theWindowEndsWhereTheMenuBarBegins)
{
    testDataRoot data(true);
    int32_t withBar = 0, barHeight = 0;
    {
        runningShell shell;
        ASSERT_NE(menuBarWindow, nullptr);
        RECT window{}, bar{};
        GetWindowRect(mainWindow, &window);
        GetWindowRect(menuBarWindow, &bar);
        EXPECT_EQ(window.bottom, bar.top);
        withBar = window.bottom - window.top;
        barHeight = bar.bottom - bar.top;
        EXPECT_GT(barHeight, 0);
    }
    // Resources without the menu bar: the window keeps the platform's size.
    resImage::builder image;
    image.add(6, 1, 0x0409, resImage::stringBlock({u"", u"PellandorPPC", u"PELLANDORPPC"}));
    HINSTANCE bare = registerResourceModule(image.image.data(), image.image.size());
    {
        runningShell shell(bare);
        EXPECT_EQ(menuBarWindow, nullptr);
        EXPECT_EQ(heightOf(mainWindow), withBar + barHeight);
    }
    unregisterResourceModule(bare);
}

TEST(shellTest, thePatternAndBothAnimationsMoveOnWithTheClock)
{
    testDataRoot data(true);
    runningShell shell;
    EXPECT_TRUE(screenMessageBoxes().empty());
    // Each frame lasts one tick: the first tick shows frame 0 of both, each
    // later one the other frame.
    for (int frame : {0, 1, 0}) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        shell.tick();
        shell.settle();
        expectMainScreen(shell, frame);
    }
    EXPECT_FALSE(screenWaitCursorShown());
    shell.control('Q');
    EXPECT_EQ(shell.waitForExit(), 0);
}

TEST(shellTest, bothFilesMissingGiveTwoBoxesInOrderAndTheProgramStillCloses)
{
    testDataRoot data(false);
    runningShell shell;
    for (size_t shown = 1; shown <= 2; ++shown) {
        ASSERT_TRUE(waitForScreenMessageBoxes(shown));
        shell.settle();
        std::vector<screenMessageBox> boxes = screenMessageBoxes();
        ASSERT_EQ(boxes.size(), shown);
        EXPECT_EQ(boxes.back().caption, "error");
        EXPECT_EQ(boxes.back().text, "Could not load gif.");
        EXPECT_TRUE(boxes.back().open);
        EXPECT_TRUE(screenWaitCursorShown());
        ASSERT_TRUE(answerScreenMessageBox());
        shell.settle();
    }
    EXPECT_EQ(screenMessageBoxes().size(), 2u);
    EXPECT_FALSE(screenWaitCursorShown());
    shell.tick();
    shell.settle();
    expectMainScreen(shell, std::nullopt);
    ASSERT_TRUE(shell.clickLabel(u"OK"));
    EXPECT_EQ(shell.waitForExit(), 0);
}

// The demo files that ship with the program load without a message, and
// the grass strip of the bouncing ball shows at the foot of its animation.
TEST(shellTest, theDemoFilesLoadAndShow)
{
    setDataRoot(PELLANDOR_DEMO_DATA);
    runningShell shell;
    shell.tick();
    shell.settle();
    EXPECT_TRUE(screenMessageBoxes().empty());
    screenSnapshot screen = captureScreen();
    POINT origin = shell.clientOrigin();
    int32_t grassRow = 100 + 63; // the last row of the 64-row ball animation at y 100
    for (int32_t x = 50; x < 146; ++x) {
        uint32_t pixel = screen.at(origin.x + x, origin.y + grassRow);
        EXPECT_NE(pixel, screenColor(white)) << "x " << x;
    }
    EXPECT_EQ(screen.at(origin.x + 300, origin.y + 300), screenColor(white));
}

// The demo animations as the program places them share no pixel of the
// window: neither canvas, at its zoom, reaches into the other's.
TEST(shellTest, theDemoAnimationsDoNotOverlap)
{
    setDataRoot(PELLANDOR_DEMO_DATA);
    runningShell shell;
    ASSERT_TRUE(screenMessageBoxes().empty());
    auto canvas = [](const gifDisplayer& d) {
        return RECT{d.originX, d.originY, d.originX + int32_t(d.screenDescriptor.width) * d.zoom,
                    d.originY + int32_t(d.screenDescriptor.height) * d.zoom};
    };
    ASSERT_NE(displayer1, nullptr);
    ASSERT_NE(displayer3, nullptr);
    const RECT ball = canvas(*displayer1), star = canvas(*displayer3);
    const bool apart =
        star.right <= ball.left || ball.right <= star.left || star.bottom <= ball.top || ball.bottom <= star.top;
    EXPECT_TRUE(apart) << "star (" << star.left << ", " << star.top << ")-(" << star.right << ", " << star.bottom
                       << "), ball (" << ball.left << ", " << ball.top << ")-(" << ball.right << ", "
                       << ball.bottom << ")";
}

// "OK" on the menu bar and Ctrl+Q both end the program with exit code 0,
// after the window, the menu bar and the displayers are gone.
TEST(shellTest, okAndControlQClose)
{
    testDataRoot data(true);
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Ctrl+Q" : "OK");
        runningShell shell;
        HWND window = mainWindow, bar = menuBarWindow;
        if (byKey) {
            shell.control('Q');
        } else {
            ASSERT_TRUE(shell.clickLabel(u"OK"));
        }
        EXPECT_EQ(shell.waitForExit(), 0);
        EXPECT_FALSE(IsWindow(window));
        EXPECT_FALSE(IsWindow(bar));
        EXPECT_EQ(displayer1, nullptr);
        EXPECT_EQ(displayer2, nullptr);
        EXPECT_EQ(displayer3, nullptr);
    }
}

// Help > About and Ctrl+A open the About dialog; "HELP" alone only drops the
// Help menu. The dialog's Done button brings the main window back.
TEST(shellTest, helpMenuAndControlAOpenTheAboutDialog)
{
    testDataRoot data(true);
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Ctrl+A" : "Help > About");
        runningShell shell;
        EXPECT_FALSE(shell.hasLabel(u"About"));
        if (byKey) {
            shell.control('A');
        } else {
            ASSERT_TRUE(shell.clickLabel(u"HELP"));
            EXPECT_TRUE(shell.hasLabel(u"About"));
            EXPECT_EQ(screenTitle(), "PellandorPPC");
            ASSERT_TRUE(shell.clickLabel(u"About"));
        }
        EXPECT_EQ(screenTitle(), "About PellandorPPC");
        HWND dialog = GetActiveWindow();
        EXPECT_NE(dialog, mainWindow);
        EXPECT_FALSE(IsWindowEnabled(mainWindow));
        ASSERT_TRUE(shell.clickLabel(u"OK")); // the Done button of the title strip
        EXPECT_FALSE(IsWindow(dialog));
        EXPECT_EQ(screenTitle(), "PellandorPPC");
        EXPECT_TRUE(IsWindowEnabled(mainWindow));
        shell.control('Q');
        EXPECT_EQ(shell.waitForExit(), 0);
    }
}

// A second start finds the running window, raises it and leaves with 0,
// having made nothing of its own.
TEST(shellTest, aSecondInstanceRaisesTheFirstAndLeaves)
{
    testDataRoot data(true);
    runningShell shell;
    HWND first = mainWindow;
    int32_t displayersBefore = nextDisplayerId;
    int raisesBefore = headlessRaiseCount();
    EXPECT_EQ(WinMain(programResourceModule(), nullptr, nullptr, SW_SHOW), 0);
    EXPECT_EQ(mainWindow, first);
    EXPECT_EQ(nextDisplayerId, displayersBefore);
    shell.settle();
    EXPECT_GT(headlessRaiseCount(), raisesBefore);
    EXPECT_EQ(GetForegroundWindow(), first);
    EXPECT_FALSE(shell.finished());
    shell.control('Q');
    EXPECT_EQ(shell.waitForExit(), 0);
}

// Another user (nobody) tries to hold the program's name in its scope before
// it starts, which it cannot: the program starts and listens on the name,
// where a second start of its own user reaches it.
TEST(shellTest, anotherUserCannotHoldTheProgramsName)
{
    std::string whyNot;
    if (!socketPeer::canRunAsAnotherUser(&whyNot)) {
        GTEST_SKIP() << whyNot;
    }
    const std::string scope = "shellTest-" + std::to_string(getpid());
    setenv("PELLANDOR_INSTANCE_SCOPE", scope.c_str(), 1);
    socketPeer squatter(true);
    const std::string name = instanceEndpointPath(u"PELLANDORPPC", u"PellandorPPC");
    ASSERT_NE(name, "");
    EXPECT_FALSE(squatter.squat({name}));
    {
        testDataRoot data(true);
        runningShell shell;
        EXPECT_FALSE(shell.finished());
        EXPECT_TRUE(IsWindow(mainWindow));
        socketPeer secondStart(false);
        ASSERT_TRUE(secondStart.connectTo(name, 'R'));
        EXPECT_EQ(secondStart.reply(), 'K');
        shell.control('Q');
        EXPECT_EQ(shell.waitForExit(), 0);
    }
    unsetenv("PELLANDOR_INSTANCE_SCOPE");
}

// Records its deletion and whether its slot was already empty then, which
// only releaseResources does.
class recordingDisplayer : public gifDisplayer {
public:
    recordingDisplayer(int number, std::vector<std::pair<int, bool>>* log)
        : gifDisplayer(initialDecodeCapacity), number(number), log(log)
    {
        if (slotIndex < gifAnimationSlots) {
            animationSlots[slotIndex] = this; // as if registered
        }
    }
    ~recordingDisplayer() override
    {
        log->emplace_back(number, slotIndex >= gifAnimationSlots || animationSlots[slotIndex] == nullptr);
    }
    int number;
    std::vector<std::pair<int, bool>>* log;
};

TEST(shellTest, displayersAreReleasedInOrderEachOnlyIfPresent)
{
    struct releaseCase {
        bool present[3];
        std::vector<std::pair<int, bool>> expected;
    };
    const releaseCase cases[] = {
        {{true, true, true}, {{1, true}, {2, true}, {3, true}}},
        {{true, false, true}, {{1, true}, {3, true}}},
        {{false, false, false}, {}},
    };
    for (const releaseCase& c : cases) {
        std::vector<std::pair<int, bool>> log;
        gifDisplayer** globals[] = {&displayer1, &displayer2, &displayer3};
        for (int i = 0; i < 3; ++i) {
            *globals[i] = c.present[i] ? new recordingDisplayer(i + 1, &log) : nullptr;
        }
        releaseDisplayers();
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(displayer1, nullptr);
        EXPECT_EQ(displayer2, nullptr);
        EXPECT_EQ(displayer3, nullptr);
    }
}

} // namespace
