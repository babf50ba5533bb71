// The cursor: the handheld shows no pointer, only the wait cursor while a
// program has set it. The screen reports whether it is up.
#include <atomic>

#include "platform/window/screen/screen.h"
#include "platform/window/windowSystem.h"

namespace {

// Cursor handles are the ordinal of the system cursor, shifted clear of the
// handle bits the window system uses.
HCURSOR cursorHandle(uintptr_t ordinal) { return reinterpret_cast<HCURSOR>(ordinal << 4 | 4); }

std::atomic<HCURSOR> currentCursor{nullptr};

} // namespace

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name)
{
    if (instance || !IS_INTRESOURCE(name))
        return nullptr; // only the system's own cursors exist
    uintptr_t ordinal = reinterpret_cast<uintptr_t>(name);
    if (ordinal != 32512 && ordinal != 32514)
        return nullptr;
    return cursorHandle(ordinal);
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR before = currentCursor.exchange(cursor);
    if (before != cursor)
        shellChromeChanged();
    return before;
}

bool screenWaitCursorShown() { return currentCursor.load() == cursorHandle(32514); }
