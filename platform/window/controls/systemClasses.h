// The window classes the system registers itself (controls, dialogs, the
// shell's windows) and the way it makes its own windows.
#pragma once

#include <memory>

#include "platform/window/windowSystem.h"

struct systemClass {
    LPCWSTR name;
    WNDPROC procedure;
    HBRUSH background; // null, or a system colour index + 1
};

extern const systemClass titleStripClass;
extern const systemClass staticClass;
extern const systemClass buttonClass;
extern const systemClass listBoxClass;
extern const systemClass comboBoxClass;
extern const systemClass dialogClass;
extern const systemClass menuBarClass;
extern const systemClass popupMenuClass;
extern const systemClass messageBoxClass;

// Makes a window of a system class, hidden until its state is in place,
// then shows it without activating it. `parent` is the owner of a top-level
// window, the parent of a child (WS_CHILD in `style`).
HWND createSystemWindow(LPCWSTR className, DWORD style, const RECT& rect, HWND parent, bool chrome, bool topmost,
                        std::unique_ptr<windowExtra> extra, LPCWSTR text = nullptr);
HWND titleStripWindow();
