// The in-process program runner of the shell tests; see shellHarness.h.
#include "tests/app/shellHarness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <random>

#include "app/program/pellandorShell.h"
#include "app/program/shellRun.h"
#include "platform/headless/headlessBackend.h"
#include "platform/posix/devicePath.h"
#include "platform/software/clock.h"
#include "tools/gifwrite/gifWriter.h"

// The tests compare screen pixels with these same sizes and colours, so a change here moves what
// they expect too. The header's extern declaration gives these const objects external linkage.
const testAnimation firstAnimation{20, 10, {RGB(200, 0, 0), RGB(0, 160, 0)}};
const testAnimation thirdAnimation{10, 10, {RGB(220, 220, 0), RGB(200, 0, 200)}};

namespace {

// One clock step equals one frame's delay, so each tick is due exactly one frame change.
constexpr uint32_t tickMs = 100;

gifColor colorOf(COLORREF c) { return gifColor{GetRValue(c), GetGValue(c), GetBValue(c)}; }

// Two frames, each one colour for 100 ms, replacing each other (disposal 1).
std::vector<uint8_t> animationGif(const testAnimation& a)
{
    gifWriter w;
    w.header();
    w.screen({.width = uint16_t(a.width),
              .height = uint16_t(a.height),
              .globalTable = {colorOf(a.frameColors[0]), colorOf(a.frameColors[1])}});
    // Every pixel of a frame holds the frame's own number as its colour index, so frame 1 is
    // wholly frameColors[1]. GIF delays count hundredths of a second: 100 ms is written as 10.
    for (uint8_t index = 0; index < 2; ++index) {
        w.graphicControl({.disposalMethod = 1, .delayTime = uint16_t(tickMs / 10)});
        w.image({.width = uint16_t(a.width), .height = uint16_t(a.height)},
                std::vector<uint8_t>(size_t(a.width) * size_t(a.height), index));
    }
    w.trailer();
    return w.bytes;
}

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace

testDataRoot::testDataRoot(bool withGifs)
{
    std::random_device seed;
    root = std::filesystem::temp_directory_path() /
           ("pellandorShellTest-" + std::to_string(seed()) + "-" + std::to_string(seed()));
    std::filesystem::create_directories(root / "Pellandor");
    if (withGifs) {
        writeFile(root / "Pellandor" / "forGif.GIF", animationGif(firstAnimation));
        writeFile(root / "Pellandor" / "forGif3.GIF", animationGif(thirdAnimation));
    }
    // The shell loads its files while starting, so a testDataRoot has to be constructed before the
    // runningShell that reads it.
    setDataRoot(root.string());
}

testDataRoot::~testDataRoot()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

runningShell::runningShell(HINSTANCE module) : instance(module ? module : programResourceModule())
{
    // Set before the thread starts, so the program never runs on real time.
    setManualClock(true);
    clearScreenMessageBoxes();
    std::promise<void> up;
    std::future<void> upSignal = up.get_future();
    ui = std::thread([this, &up] {
        bool signalled = false;
        ran = runShellOnScreen("headless", instance, &exitCode, [&] {
            signalled = true;
            up.set_value();
        });
        // If the run returns without calling back, the constructor would wait forever. The flag
        // also prevents a second set_value, which would throw.
        if (!signalled) {
            up.set_value();
        }
        ended = true;
    });
    upSignal.wait();
    settle();
}

runningShell::~runningShell()
{
    if (!ended && mainWindow != nullptr) {
        PostMessageW(mainWindow, WM_CLOSE, 0, 0);
    }
    // Joining first means the program has finished before its leftover thread, window class and
    // screen are dealt with.
    waitForExit();
    // The animation thread finds no displayer on its next pass and ends.
    for (int pass = 0; pass < 3 && runningThreadCount() > 0; ++pass) {
        advanceClock(tickMs);
        waitForRunningThreads(0, 2000);
    }
    EXPECT_EQ(runningThreadCount(), 0);
    setManualClock(false);
    // The class name comes from the instance's own resources. Unregistering it lets a later shell
    // in the same process register that name afresh.
    WCHAR className[shellTextBuffer];
    LoadStringW(instance, IDS_APP_CLASS, className, shellTextBuffer);
    UnregisterClassW(className, instance);
    resetScreen();
}

int runningShell::waitForExit()
{
    // A test may already have waited before the destructor does; later calls skip the join and
    // return the same code.
    if (ui.joinable()) {
        ui.join();
    }
    return ran ? exitCode : -1;
}

void runningShell::settle() { EXPECT_TRUE(headlessWaitIdle()); }

void runningShell::tick()
{
    // The clock moves only once a thread sleeps on it, so the step has a sleeper to wake. Painting
    // may still be pending afterwards, hence the callers' settle().
    ASSERT_TRUE(waitForSleepers(1));
    advanceClock(tickMs);
    ASSERT_TRUE(waitForSleepers(1));
}

bool runningShell::hasLabel(const std::u16string& text)
{
    for (const screenLabel& label : screenLabels()) {
        if (label.text == text) {
            return true;
        }
    }
    return false;
}

bool runningShell::clickLabel(const std::u16string& text)
{
    for (const screenLabel& label : screenLabels()) {
        if (label.text == text) {
            // Clicks the label's midpoint: edges 10 and 30 give 20.
            headlessClick((label.left + label.right) / 2, (label.top + label.bottom) / 2);
            settle();
            return true;
        }
    }
    return false;
}

void runningShell::control(char key)
{
    headlessKey(uint32_t(key), true);
    settle();
}

POINT runningShell::clientOrigin() const
{
    POINT origin{0, 0};
    ClientToScreen(mainWindow, &origin);
    return origin;
}

HWND findTopWindow(const std::u16string& title) { return FindWindowW(nullptr, title.c_str()); }

RECT childRect(HWND child)
{
    // Window rectangles are in screen coordinates, so both corners are converted: a left edge at
    // 60 with the parent's client starting at 50 becomes 10.
    RECT rect{};
    GetWindowRect(child, &rect);
    POINT topLeft{rect.left, rect.top};
    POINT bottomRight{rect.right, rect.bottom};
    HWND parent = GetParent(child);
    ScreenToClient(parent, &topLeft);
    ScreenToClient(parent, &bottomRight);
    return RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}
