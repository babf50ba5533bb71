// Placeholders for the parts of the window system still being written.
#include "platform/core/messageBox.h"
#include "platform/window/messageBoxes.h"
#include "platform/window/shellInternal.h"
#include "platform/window/systemClasses.h"

// Registers every control, dialog, menu and message box class here with DefWindowProcW, so their
// windows get default handling and nothing else. The functions return the least a caller can work
// with: message boxes go to messageBoxToStandardError, no menu claims a click, and a screen layout
// moves the title strip alone.
const systemClass staticClass{u"static", &DefWindowProcW, nullptr};
const systemClass buttonClass{u"button", &DefWindowProcW, nullptr};
const systemClass listBoxClass{u"listbox", &DefWindowProcW, nullptr};
const systemClass comboBoxClass{u"combobox", &DefWindowProcW, nullptr};
const systemClass dialogClass{u"#32770", &DefWindowProcW, nullptr};
const systemClass menuBarClass{u"menu_worker", &DefWindowProcW, nullptr};
const systemClass popupMenuClass{u"pellandorPopupMenu", &DefWindowProcW, nullptr};
const systemClass messageBoxClass{u"pellandorMessageBox", &DefWindowProcW, nullptr};

int drawnMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    return messageBoxToStandardError(owner, text, caption, type);
}

bool shellMenuClickOutside(LONG, LONG)
{
    return false;
}

RECT shellWorkAreaLocked(bool withMenuBar)
{
    return RECT{0, screenTitleStripHeight, screenWidthLocked(),
                screenHeightLocked() - (withMenuBar ? screenMenuBarHeight : 0)};
}

std::vector<windowMove> shellLayoutForScreenLocked()
{
    std::vector<windowMove> moves;
    // Without a title strip the list stays empty; with one, its single move spans the full width
    // and leaves the stacking order and the active window as they are.
    if (HWND strip = titleStripWindow())
        moves.push_back(windowMove{strip, nullptr, 0, 0, screenWidthLocked(), screenTitleStripHeight,
                                   SWP_NOZORDER | SWP_NOACTIVATE});
    return moves;
}
