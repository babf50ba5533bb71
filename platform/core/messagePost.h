// PostMessageW and the hook through which the window system receives the
// posts: the display layer posts its paint messages here without linking the
// window system, and tests may record the posts instead of making windows.
#pragma once

#include "platform/core/winTypes.h"

// The message the display layer posts when a window's picture changed.
#define WM_PAINT 0x000F

// Queues the message for the window's thread and returns at once: TRUE when
// it was queued, FALSE when there is no such window.
typedef BOOL (*postMessageHandler)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Installs `handler` (null restores the default) and returns the one before.
// The window system installs its own when the first window is made.
postMessageHandler setPostMessageHandler(postMessageHandler handler);

// The default handler: no window system, so no window to post to; FALSE.
BOOL postMessageNowhere(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// May be called from any thread.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
