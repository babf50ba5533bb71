// Accelerators: a key press that matches an entry of a table (read through
// the resources' accelerator calls) becomes WM_COMMAND with high word 1.
// Modifier keys must match exactly: Ctrl+A does not answer Ctrl+Shift+A.
#include <vector>

#include "platform/window/windowSystem.h"

int TranslateAcceleratorW(HWND window, HACCEL table, MSG* message)
{
    if (!window || !table || !message)
        return 0;
    bool keyDown = message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN;
    bool character = message->message == WM_CHAR || message->message == WM_SYSCHAR;
    if (!keyDown && !character)
        return 0;
    int count = CopyAcceleratorTableW(table, nullptr, 0);
    if (count <= 0)
        return 0;
    std::vector<ACCEL> entries(static_cast<size_t>(count));
    count = CopyAcceleratorTableW(table, entries.data(), count);
    keyModifiers held = currentKeyModifiers();
    for (int i = 0; i < count; ++i) {
        const ACCEL& entry = entries[size_t(i)];
        bool matches;
        if (entry.fVirt & FVIRTKEY)
            matches = keyDown && entry.key == WORD(message->wParam) &&
                      ((entry.fVirt & FCONTROL) != 0) == held.control &&
                      ((entry.fVirt & FSHIFT) != 0) == held.shift && ((entry.fVirt & FALT) != 0) == held.alt;
        else
            matches = character && entry.key == WORD(message->wParam);
        if (matches) {
            SendMessageW(window, WM_COMMAND, MAKEWPARAM(entry.cmd, 1), 0);
            return 1;
        }
    }
    return 0;
}
