// Inside the shell: the title strip, menu bars and popups as the screen
// needs them (layout after a rotation, clicks outside an open popup) and
// the labels they show, for tests that drive a program by what it shows.
#pragma once

#include <vector>

#include "platform/window/screen/screen.h"
#include "platform/window/windowSystem.h"

// The title strip is made when the screen starts, on the screen's thread.
void createTitleStrip();
void destroyTitleStrip();

// A mouse press that lands outside an open popup closes it and goes no
// further; true when that happened.
bool shellMenuClickOutside(LONG x, LONG y);

// Closes an open popup menu.
void shellCloseMenus();

// Where the shell's windows, full-screen windows included, go on a screen
// of the current size.
std::vector<windowMove> shellLayoutForScreenLocked();

// The area between the title strip and the bottom of the screen, less a
// menu bar when `withMenuBar`.
RECT shellWorkAreaLocked(bool withMenuBar);

// Extra state of windows that show clickable labels.
struct labelledExtra : windowExtra {
    // Appends labels in screen coordinates.
    virtual void labels(const windowObject& window, std::vector<screenLabel>& out) const = 0;
};
// Changes a window's extra state of type T under windowLock; nothing when
// the window is gone or its state is of another type.
template <typename T, typename F>
void changeExtra(HWND handle, F&& change)
{
    std::lock_guard<std::mutex> guard(windowLock);
    windowRef window = findWindowLocked(handle);
    if (!window)
        return;
    if (auto* extra = dynamic_cast<T*>(window->extra.get()))
        change(*extra);
}

// The label over `box` (client coordinates of `window`), placed on the screen.
screenLabel screenLabelAt(const windowObject& window, std::u16string text, const RECT& box);
