// MessageBoxW and the hooks through which the program hosting the component
// decides how a box is shown: a drawn modal box on the screen, a line on
// standard error in the command-line tool, a recorder in the tests, the
// library API's warnings. A thread's own handler, while set, takes precedence
// over the process-wide one for the boxes raised on that thread, so one
// thread can catch its boxes without changing what another thread shows.
#pragma once

#include <string>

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

// Installs `handler` for the calling thread only (null: the thread follows
// the process-wide handler again) and returns the thread's one before.
messageBoxHandler setThreadMessageBoxHandler(messageBoxHandler handler);

// "caption: text", the one-line form of a box.
std::string messageBoxLine(LPCWSTR text, LPCWSTR caption);

// The default handler: writes "caption: text" and a newline to standard error.
int messageBoxToStandardError(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
