// Message boxes drawn on the screen: a small modal box with the caption,
// the text and an OK button, shown while the caller waits in a nested
// message loop (the screen keeps being presented, animations keep moving).
#pragma once

#include "platform/core/winTypes.h"

// The MessageBoxW handler that the screen installs.
int drawnMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// The topmost message box on the screen, null when none is open. While one
// is, input reaches only it.
HWND openMessageBoxLocked();
