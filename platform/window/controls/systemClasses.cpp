// Registers the system's own window classes once, and makes the system's
// windows: hidden first, given their state, then shown.
#include "platform/window/controls/systemClasses.h"

#include <mutex>

#include "platform/window/shell/shellInternal.h"

// Registration has to run before createSystemWindow can name one of these classes; std::call_once
// makes later calls harmless, also from several threads. Windows then carry their state in a
// windowObject, whose extra holds what a particular kind of window needs. The label and title
// functions walk those same objects under windowLock and return copies, so their callers can use
// the results without the lock.
void registerSystemClassesOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const systemClass* all[] = {&titleStripClass, &staticClass,    &buttonClass,
                                    &listBoxClass,    &comboBoxClass,  &dialogClass,
                                    &menuBarClass,    &popupMenuClass, &messageBoxClass};
        for (const systemClass* entry : all) {
            WNDCLASSW info{};
            info.lpfnWndProc = entry->procedure;
            info.hbrBackground = entry->background;
            info.lpszClassName = entry->name;
            registerClassEntry(&info);
        }
    });
}

HWND createSystemWindow(LPCWSTR className, DWORD style, const RECT& rect, HWND parent, bool chrome, bool topmost,
                        std::unique_ptr<windowExtra> extra, LPCWSTR text)
{
    // WS_VISIBLE is stripped so that nothing shows the window before chrome, topmost and extra are
    // set. The rectangle holds edges, not a size: 10, 20, 110, 70 makes a window of 100 by 50 at
    // 10, 20.
    HWND window =
        CreateWindowExW(0, className, text, style & ~WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
                        rect.bottom - rect.top, parent, nullptr, nullptr, nullptr);
    if (!window)
        return nullptr;
    {
        // The inner block ends the lockedWindow before ShowWindow is called. The lookup can fail
        // if the window has gone since its creation, and the caller then gets null.
        lockedWindow found(window);
        if (!found)
            return nullptr;
        found->chrome = chrome;
        found->topmost = topmost;
        found->extra = std::move(extra);
        if (!found->parent)
            raiseWindowLocked(*found);
    }
    ShowWindow(window, SW_SHOWNA);
    return window;
}

screenLabel screenLabelAt(const windowObject& window, std::u16string text, const RECT& box)
{
    POINT origin = windowOriginLocked(window);
    RECT r = rectOffset(box, origin.x, origin.y);
    return screenLabel{std::move(text), r.left, r.top, r.right, r.bottom};
}

std::vector<screenLabel> screenLabels()
{
    std::vector<screenLabel> labels;
    std::lock_guard<std::mutex> guard(windowLock);
    for (const windowRef& window : allWindowsLocked()) {
        if (!windowShownLocked(*window))
            continue;
        // The cast gives null for a window with no extra or with one that offers no labels, so
        // such windows are passed over.
        if (auto* extra = dynamic_cast<labelledExtra*>(window->extra.get()))
            extra->labels(*window, labels);
    }
    return labels;
}

std::string screenTitle()
{
    std::lock_guard<std::mutex> guard(windowLock);
    windowRef active = findWindowLocked(activeWindowLocked());
    return active ? narrow(active->text) : std::string();
}
