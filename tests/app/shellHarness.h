// Runs the host program in-process on the headless screen, on a thread of
// its own, with the manual clock and a data root of the test's choosing, and
// gives the tests what a user would see and do: the screen's pixels, the
// labels to click, keys, the animation clock, and the program's exit code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "platform/window/screen/screen.h"

// A data root with the two demo paths filled by our own small animations
// (or left empty), removed on destruction.
struct testDataRoot {
    std::filesystem::path root;
    // withGifs false: the folder exists but holds no file.
    explicit testDataRoot(bool withGifs);
    virtual ~testDataRoot();
};

// The two test animations: each two frames of one colour, 100 ms each.
struct testAnimation {
    int32_t width, height;
    COLORREF frameColors[2];
};
extern const testAnimation firstAnimation; // \Pellandor\forGif.GIF
extern const testAnimation thirdAnimation; // \Pellandor\forGif3.GIF

class runningShell {
public:
    // Starts the program and returns once its start-up messages are handled
    // (the demo load included, or a message box of the load is up). A null
    // instance runs the program's own resources.
    explicit runningShell(HINSTANCE instance = nullptr);
    // Closes the program if it still runs, waits for it and the animation
    // thread to end, and leaves the screen and the clock as they were.
    virtual ~runningShell();
    runningShell(const runningShell&) = delete;
    runningShell& operator=(const runningShell&) = delete;

    // Waits for the program to end; its exit code, or -1 if it never ran.
    int waitForExit();
    bool finished() const { return ended; }

    // Waits until the screen's thread has handled everything given to it.
    void settle();
    // Moves the manual clock on by one animation tick and waits for the
    // animation thread's pass to finish.
    void tick();
    // Clicks the label with this text (the last one shown, topmost); false when none.
    bool clickLabel(const std::u16string& text);
    bool hasLabel(const std::u16string& text);
    // Ctrl+key.
    void control(char key);

    // Screen position of the main window's client (0, 0).
    POINT clientOrigin() const;

private:
    std::thread ui;
    int exitCode = -1;
    bool ran = false;
    bool ended = false;
    HINSTANCE instance;
};

// The dialog the title strip shows now, found by its title.
HWND findTopWindow(const std::u16string& title);
// A window's rectangle relative to its parent's client area.
RECT childRect(HWND child);
