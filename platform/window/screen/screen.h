// The emulated handheld screen as the host program and the tests see it:
// starting it on a backend, its size and orientation, its pixels, and the
// message boxes drawn on it. The window system draws everything into one
// software surface; the backend presents it and feeds input back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/screen/screenBackend.h"

// The strips of the shell: the title strip across the top shows the active
// window's title, a menu bar sits at the bottom. A window created at the
// default place fills the screen below the title strip.
constexpr int32_t screenTitleStripHeight = 40;
constexpr int32_t screenMenuBarHeight = 48;
constexpr int32_t screenDefaultWidth = 480;
constexpr int32_t screenDefaultHeight = 640;

// ---- Backends ----------------------------------------------------------

struct screenBackendEntry {
    const char* name;
    const char* description;
    const screenBackend* backend;
};
// Every backend this program has, in order of preference.
std::vector<screenBackendEntry> screenBackends();
// Puts `backend` ahead of the headless screen (after any added before). For
// static initialisers: platform_desktop adds the SDL backend this way, so
// only the programs that link it carry SDL.
void addScreenBackend(const screenBackend* backend);
// The backend called `name`, or, for null or "", the first one in order of
// preference that opens; null when none does (or no backend has that name).
// The chosen backend is open on return, at the given screen size.
const screenBackend* chooseScreenBackend(const char* name, int32_t width, int32_t height);

// Makes the calling thread the screen's thread, the one whose message loop
// takes the backend's input and presents the screen, on the backend chosen
// by chooseScreenBackend(name). Installs the drawn message boxes as the
// handler of MessageBoxW. False when no backend opens.
bool startScreen(const char* backendName);
// Closes the backend and restores the message box handler there was.
void stopScreen();
const screenBackend* activeScreenBackend();

// ---- The screen ----------------------------------------------------------

int32_t screenWidth();
int32_t screenHeight();
// Turns the screen between portrait and landscape, as the rotate input does
// (call it on the screen's thread): the title strip, menu bars and
// full-screen dialogs are fitted to the new screen (WM_SIZE), then every
// top-level window gets WM_SETTINGCHANGE with SETTINGCHANGE_RESET.
void rotateScreen();
// Gives the screen a new size (call it on the screen's thread), as a rotation
// does: the shell's windows are fitted to it (WM_SIZE), every top-level
// window gets WM_SETTINGCHANGE, and the backend shows the new size.
void resizeScreen(int32_t width, int32_t height);
// The largest screen the backend's desktop shows pixel for pixel; false when
// no backend is open or it has no desktop (headless).
bool screenDesktopArea(int32_t* width, int32_t* height);
// Lets the user resize the desktop window (screen thread), for programs
// whose windows fit any screen: the screen then takes each size the user
// gives it, as resizeScreen does, and a size asked for that the desktop
// cannot show whole is cut to it rather than shown scaled down.
void allowScreenResizing(bool allow);
// The screen full screen on its display, or back in its window (screen
// thread); the screen takes the new size as above. False when the backend
// cannot.
bool setScreenFullScreen(bool on);
// Back to an empty portrait screen of the default size. Tests only: call
// with no window left.
void resetScreen();

struct screenSnapshot {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels; // 0x00RRGGBB, rows top-down
    uint32_t at(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};
// The screen's pixels as they stand now (whatever any thread drew).
screenSnapshot captureScreen();
// One pixel, 0x00RRGGBB; 0 outside the screen.
uint32_t screenPixel(int32_t x, int32_t y);

// ---- What the screen shows, for tests driving a program ------------------

// A clickable label of the shell or a control: menu bar buttons, items of an
// open popup, the OK of the title strip or of a message box, push buttons.
struct screenLabel {
    std::u16string text;
    int32_t left = 0, top = 0, right = 0, bottom = 0; // screen pixels
};
std::vector<screenLabel> screenLabels();
// The title the title strip shows (the active window's), UTF-8.
std::string screenTitle();
// True while the wait cursor is set.
bool screenWaitCursorShown();

// The message boxes drawn on the screen, in the order they were shown.
struct screenMessageBox {
    std::string caption; // UTF-8
    std::string text;
    bool open = false;
};
std::vector<screenMessageBox> screenMessageBoxes();
void clearScreenMessageBoxes();
// Dismisses the topmost open box as its OK button would; false when none is open.
bool answerScreenMessageBox();
// Waits (real time, as a guard) until at least `count` boxes have been shown.
bool waitForScreenMessageBoxes(size_t count, uint32_t realTimeoutMs = 10000);
