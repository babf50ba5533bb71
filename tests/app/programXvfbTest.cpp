// The real program, SDL backend and all, on a private Xvfb: a copy of the
// executable with our own two animations beside it as data/, checked in xwd
// screenshots (the pattern, both animations, their frames moving on), a
// second start that leaves at once without mapping a window, Ctrl+Q through xdotool and the exit
// code. Skipped where Xvfb, xwd or xdotool are not installed. Also: without
// any display the program says how to run it on a virtual screen.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/app/shellHarness.h"
#include "tests/sdl/xvfbSession.h"

#ifndef PELLANDORPPC_PATH
#error "PELLANDORPPC_PATH names the built program"
#endif

namespace {

constexpr int32_t titleStrip = screenTitleStripHeight;

uint32_t rgbOf(COLORREF c) { return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c); }

bool inside(int32_t x, int32_t y, int32_t left, int32_t top, int32_t width, int32_t height)
{
    return x >= left && y >= top && x < left + width && y < top + height;
}

// Counts the top-level windows mapped on a display from the moment it
// starts watching: a window that is mapped, however briefly, shows on the
// desktop.
class mapWatcher {
public:
    virtual ~mapWatcher()
    {
        if (display != nullptr) {
            XCloseDisplay(display);
        }
    }
    bool watch(const std::string& name)
    {
        display = XOpenDisplay(name.c_str());
        if (display == nullptr) {
            return false;
        }
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
        XSync(display, False);
        return true;
    }
    // The maps the server has reported so far (a round trip first, so that
    // everything done before the call is in).
    int windowsMapped()
    {
        XSync(display, False);
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify) {
                ++mapped;
            }
        }
        return mapped;
    }

private:
    Display* display = nullptr;
    int mapped = 0;
};

// A copy of the program with the test animations beside it as data/.
struct programCopy {
    testDataRoot data{true};
    std::filesystem::path executable;
    programCopy()
    {
        executable = data.root.parent_path() / (data.root.filename().string() + "-program") / "pellandorppc";
        std::filesystem::create_directories(executable.parent_path());
        std::filesystem::copy_file(PELLANDORPPC_PATH, executable);
        std::filesystem::copy(data.root, executable.parent_path() / "data",
                              std::filesystem::copy_options::recursive);
    }
    virtual ~programCopy()
    {
        std::error_code ignored;
        std::filesystem::remove_all(executable.parent_path(), ignored);
    }
};

class programXvfbTest : public ::testing::Test {
protected:
    xvfbSession server;

    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xwd", "xdotool"}) {
            if (!xvfbSession::installed(tool)) {
                GTEST_SKIP() << tool << " is not installed";
            }
        }
        ASSERT_TRUE(server.start(1024, 768));
        setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    void TearDown() override
    {
        unsetenv("SDL_VIDEODRIVER");
        server.stop();
    }

    // The program's desktop window, once mapped (xdotool waits for it) and
    // at the screen's size: its id and position.
    bool findProgramWindow(std::string* id, int32_t* x, int32_t* y)
    {
        std::string found;
        const std::string seconds = std::to_string(xvfbSession::patientMs / 1000);
        if (server.run(
                {"timeout", seconds, "xdotool", "search", "--sync", "--onlyvisible", "--name", "^PellandorPPC$"},
                &found) != 0 ||
            found.empty()) {
            return false;
        }
        *id = found.substr(0, found.find('\n'));
        // Mapped is not yet sized: the geometry may still be on its way.
        return xvfbSession::pollUntil([&] {
            std::string geometry;
            if (server.run({"xdotool", "getwindowgeometry", "--shell", *id}, &geometry) != 0) {
                return false;
            }
            std::map<std::string, int32_t> values;
            std::istringstream lines(geometry);
            for (std::string line; std::getline(lines, line);) {
                size_t equals = line.find('=');
                if (equals != std::string::npos) {
                    values[line.substr(0, equals)] = std::atoi(line.c_str() + equals + 1);
                }
            }
            *x = values["X"];
            *y = values["Y"];
            return values["WIDTH"] == screenDefaultWidth && values["HEIGHT"] == screenDefaultHeight;
        });
    }
};

// The frame an animation shows in a screenshot: 0 or 1 when its whole
// rectangle is that frame's colour, -1 otherwise.
int shownFrame(const xwdImage& shot, int32_t left, int32_t top, int32_t width, int32_t height,
               const testAnimation& animation)
{
    uint32_t first = shot.at(left, top);
    for (int32_t y = top; y < top + height; ++y) {
        for (int32_t x = left; x < left + width; ++x) {
            if (shot.at(x, y) != first) {
                return -1;
            }
        }
    }
    for (int frame = 0; frame < 2; ++frame) {
        if (first == rgbOf(animation.frameColors[frame])) {
            return frame;
        }
    }
    return -1;
}

TEST_F(programXvfbTest, showsThePatternAndBothAnimationsAndClosesOnControlQ)
{
    programCopy program;
    pid_t first = server.spawn({program.executable.string()});
    ASSERT_GT(first, 0);
    std::string window;
    int32_t left = 0, top = 0;
    ASSERT_TRUE(findProgramWindow(&window, &left, &top));
    const int32_t clientLeft = left, clientTop = top + titleStrip;

    // Both animations are drawn on the first pass after the load; until the
    // load has run the client shows only the pattern.
    xwdImage shot;
    int firstFrame = -1, thirdFrame = -1;
    xvfbSession::pollUntil([&] {
        if (!server.screenshot(&shot)) {
            return false;
        }
        thirdFrame = shownFrame(shot, clientLeft, clientTop, thirdAnimation.width * 2, thirdAnimation.height * 2,
                                thirdAnimation);
        firstFrame = shownFrame(shot, clientLeft + 50, clientTop + 100, firstAnimation.width,
                                firstAnimation.height, firstAnimation);
        return firstFrame >= 0 && thirdFrame >= 0;
    });
    ASSERT_GE(firstFrame, 0);
    ASSERT_GE(thirdFrame, 0);

    // Outside the animations: the three squares on white, down to the
    // window's bottom edge.
    int mismatches = 0;
    for (int32_t y = 0; y < 400; ++y) {
        for (int32_t x = 0; x < screenDefaultWidth; ++x) {
            if (inside(x, y, 0, 0, thirdAnimation.width * 2, thirdAnimation.height * 2) ||
                inside(x, y, 50, 100, firstAnimation.width, firstAnimation.height)) {
                continue;
            }
            bool square =
                inside(x, y, 0, 0, 50, 50) || inside(x, y, 50, 50, 50, 50) || inside(x, y, 100, 100, 50, 50);
            uint32_t expected = square ? rgbOf(RGB(70, 125, 200)) : 0xFFFFFFu;
            if (shot.at(clientLeft + x, clientTop + y) != expected && mismatches++ < 5) {
                ADD_FAILURE() << "client (" << x << ", " << y << ") is " << std::hex
                              << shot.at(clientLeft + x, clientTop + y);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);

    // The animations move on by themselves.
    bool movedOn = xvfbSession::pollUntil([&] {
        if (!server.screenshot(&shot)) {
            return false;
        }
        int now = shownFrame(shot, clientLeft + 50, clientTop + 100, firstAnimation.width, firstAnimation.height,
                             firstAnimation);
        return now >= 0 && now != firstFrame;
    });
    EXPECT_TRUE(movedOn);

    // A second start finds the first and leaves at once with 0, having
    // shown nothing on the desktop: no window of its own was ever mapped.
    mapWatcher watcher;
    ASSERT_TRUE(watcher.watch(server.display));
    pid_t second = server.spawn({program.executable.string()});
    ASSERT_GT(second, 0);
    EXPECT_EQ(xvfbSession::waitExit(second, xvfbSession::patientMs), 0);
    EXPECT_EQ(xvfbSession::waitExit(first, 0), -2);
    EXPECT_EQ(watcher.windowsMapped(), 0);

    // The program closes its window on the press, so only the presses are
    // sent: releases would find the window gone.
    server.run({"xdotool", "keydown", "--window", window, "ctrl+q"});
    int status = xvfbSession::waitExit(first, xvfbSession::patientMs);
    if (status == -2) {
        kill(first, SIGKILL);
        xvfbSession::waitExit(first, 5000);
    }
    EXPECT_EQ(status, 0);
}

TEST(programWithoutDisplayTest, saysHowToRunItOnAVirtualScreen)
{
    std::filesystem::path errors =
        std::filesystem::temp_directory_path() / ("pellandorNoDisplay-" + std::to_string(::getpid()));
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
                          std::string(PELLANDORPPC_PATH) + " 2> " + errors.string();
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream in(errors);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(errors);
    EXPECT_NE(text.find("no display"), std::string::npos) << text;
    EXPECT_NE(text.find("xvfb-run -a"), std::string::npos) << text;
}

} // namespace
