// MessageBoxW and the hook through which the program hosting the component
// decides how a box is shown: a drawn modal box on the screen, a line on
// standard error in the command-line tool, a recorder in the tests.
#pragma once

#include "platform/core/winTypes.h"

#define MB_OK 0x00000000u
#define MB_SETFOREGROUND 0x00010000u
#define MB_TOPMOST 0x00040000u
#define IDOK 1
#define IDCANCEL 2

// Shows the box and returns the button that dismissed it (IDOK). Runs on the
// caller's thread and returns only once the box is gone.
typedef int (*messageBoxHandler)(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// Installs `handler` (null restores the default) and returns the one before.
messageBoxHandler setMessageBoxHandler(messageBoxHandler handler);

// The default handler: writes "caption: text" and a newline to standard error.
int messageBoxToStandardError(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
