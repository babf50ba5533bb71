// The SDL2 screen backend: the emulated screen in a desktop window, pixel for
// pixel unless the desktop is too small for it, with the desktop's mouse and
// keyboard turned into input events. F2 asks for a rotation of the screen.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/window/screen/screenBackend.h"

// open, close, resize, setTitle, raise and waitInput belong to the thread
// that called open; present and wake may be called from any thread (a
// present from another thread is shown when the owner next waits for input).
// open is false when SDL finds no display; SIGTERM is left to the program.
extern const screenBackend sdlScreenBackend;

// The key that turns the screen between portrait and landscape.
constexpr const char* sdlRotateKeyName = "F2";

// Room the desktop must leave around the window for its frame and title bar.
constexpr int32_t sdlDecorationWidth = 16;
constexpr int32_t sdlDecorationHeight = 48;

struct sdlWindowSize {
    int32_t width = 0;
    int32_t height = 0;
};

// The window size showing a screen on a desktop area: the screen's own size
// when it fits (with room for decorations), else the largest size of the same
// shape that does (never under 1 x 1).
sdlWindowSize sdlFitScreen(int32_t screenWidth, int32_t screenHeight, int32_t desktopWidth, int32_t desktopHeight);

struct sdlPlacement {
    int32_t x = 0, y = 0;
};
struct sdlArea {
    int32_t x = 0, y = 0, width = 0, height = 0;
};
// Where a window of `size` at `at` goes to lie wholly within `area`, moved
// only as far as it must; one larger than the area starts at its start.
sdlPlacement sdlKeepOnDisplay(sdlPlacement at, sdlWindowSize size, sdlArea area);

// A window pixel to the screen pixel it shows, clamped to the screen.
void sdlWindowToScreen(int32_t windowX, int32_t windowY, sdlWindowSize window, int32_t screenWidth,
                       int32_t screenHeight, int32_t* screenX, int32_t* screenY);

// What the open window is, for tools and tests (owner thread).
struct sdlWindowInfo {
    uint64_t x11Window = 0; // 0 when the video driver is not X11
    int32_t x = 0, y = 0;   // position on the desktop
    sdlWindowSize size;     // window pixels
    sdlWindowSize screen;   // the screen it shows
};
bool sdlGetWindowInfo(sdlWindowInfo* info);

// The pixels the window shows now (0x00RRGGBB, window size), read back from
// its surface: lets tests check presentation under any video driver.
bool sdlReadWindowPixels(std::vector<uint32_t>* pixels, sdlWindowSize* size);
