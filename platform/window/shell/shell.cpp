// The Pocket PC shell calls: menu bars built from the menu bar and menu
// resources, across the bottom of the screen with their buttons side by
// side; the popup a drop-down button opens above itself; full-screen dialog
// set-up; fitting windows to the screen after it turned.
#include "platform/window/shell/shell.h"

#include <algorithm>
#include <atomic>

#include "platform/window/shell/shellInternal.h"
#include "platform/window/controls/systemClasses.h"

namespace {

// Builds menu bars, runs the popups their drop-down buttons open, and fits windows to the work
// area. The state of a bar or popup hangs on its window as an extra: the window procedures take a
// copy with copyExtra, paint or hit-test from that copy, and write changes back with changeExtra.
// A press on a bar is remembered, and a release on the same button either posts WM_COMMAND to the
// target or opens a popup, which posts the chosen item's command to the same target. openPopup
// tracks the popup on show, whichever bar it came from. Layout code computes its moves under
// windowLock.
constexpr COLORREF barColor = RGB(0, 51, 153);
constexpr COLORREF barPressed = RGB(51, 102, 204);
constexpr COLORREF barText = RGB(255, 255, 255);
constexpr COLORREF popupColor = RGB(255, 255, 255);
constexpr COLORREF popupText = RGB(0, 0, 0);
constexpr int32_t popupItemHeight = 48;
constexpr int32_t popupSeparatorHeight = 12;
constexpr int32_t popupPadding = 16;
constexpr int32_t popupMinWidth = 160;

// Null when no popup is open. It is read without windowLock, hence the atomic.
std::atomic<HWND> openPopup{nullptr};

struct barButton {
    wideString label;
    WORD command = 0;
    WORD style = 0;
    int popup = -1; // index of the popup in the menu
};

struct menuBarExtra : labelledExtra {
    HWND target = nullptr; // the window that gets the commands
    std::vector<barButton> buttons;
    menuResource menu;
    // Index of the button held down, -1 for none. The press sets it and the release clears it.
    int pressed = -1;

    // Multiplies before dividing, so neighbours share an edge and the last button ends exactly at
    // the bar's right side: three buttons on 320 pixels get 0-106, 106-213 and 213-320. The
    // minimum of 1 avoids a division by zero on a bar without buttons.
    RECT buttonRect(size_t index, LONG width) const
    {
        LONG n = LONG(std::max<size_t>(buttons.size(), 1));
        return RECT{LONG(index) * width / n, 0, LONG(index + 1) * width / n, screenMenuBarHeight};
    }
    void labels(const windowObject& window, std::vector<screenLabel>& out) const override
    {
        for (size_t i = 0; i < buttons.size(); ++i)
            out.push_back(screenLabelAt(window, buttons[i].label, buttonRect(i, clientRectLocked(window).right)));
    }
};

struct popupExtra : labelledExtra {
    HWND target = nullptr;
    HWND bar = nullptr;
    // Had the focus before the popup took it; closePopup gives it back if the window still exists.
    HWND previousFocus = nullptr;
    std::vector<menuResourceItem> items;
    int highlight = -1;

    // Adds up the heights of the rows above, as separators are shorter: with item, separator,
    // item, the third row spans 60 to 108. `index` must be below items.size().
    RECT itemRect(size_t index, LONG width) const
    {
        LONG top = 0;
        for (size_t i = 0; i < index; ++i)
            top += isSeparator(items[i]) ? popupSeparatorHeight : popupItemHeight;
        return RECT{0, top, width, top + (isSeparator(items[index]) ? popupSeparatorHeight : popupItemHeight)};
    }
    // Both conditions count: an entry with id 0 but some text is drawn as an ordinary row.
    static bool isSeparator(const menuResourceItem& item) { return item.id == 0 && item.text.empty(); }
    // Looks at y only, so a caller that cares about x must check it. Separators and points above
    // or below the rows give -1.
    int itemAt(LONG y, LONG width) const
    {
        for (size_t i = 0; i < items.size(); ++i) {
            RECT r = itemRect(i, width);
            if (y >= r.top && y < r.bottom)
                return isSeparator(items[i]) ? -1 : int(i);
        }
        return -1;
    }
    void labels(const windowObject& window, std::vector<screenLabel>& out) const override
    {
        for (size_t i = 0; i < items.size(); ++i)
            if (!isSeparator(items[i]))
                out.push_back(screenLabelAt(window, items[i].text, itemRect(i, clientRectLocked(window).right)));
    }
};

// Copies the extra while the window is locked, so the caller can paint, post or destroy afterwards
// without holding the lock. When the window is gone or its extra is of another type, `copy` and
// `client` stay untouched; callers that ignore the result then go on with their empty defaults.
template <typename T>
bool copyExtra(HWND handle, T* copy, RECT* client = nullptr)
{
    lockedWindow window(handle);
    if (!window)
        return false;
    auto* extra = dynamic_cast<T*>(window->extra.get());
    if (!extra)
        return false;
    *copy = *extra;
    if (client)
        *client = clientRectLocked(*window);
    return true;
}

void closePopup()
{
    // Taking the handle out first means a second call, even one made during DestroyWindow, finds
    // null and does nothing.
    HWND popup = openPopup.exchange(nullptr);
    if (!popup)
        return;
    popupExtra state;
    // Must come before DestroyWindow, because the focus to restore is stored in the popup's own
    // extra.
    bool known = copyExtra(popup, &state);
    DestroyWindow(popup);
    if (known && IsWindow(state.previousFocus))
        SetFocus(state.previousFocus);
}

// Works on a copy, so the item and the target outlive the popup that closePopup destroys. The
// command is posted, not sent, so the target handles it after the popup is gone and the focus is
// back. An index of -1 is ignored.
void choosePopupItem(HWND popup, int index)
{
    popupExtra state;
    if (!copyExtra(popup, &state) || index < 0 || size_t(index) >= state.items.size())
        return;
    const menuResourceItem& item = state.items[size_t(index)];
    // Either flag is enough to refuse the item; the popup then stays open.
    if (item.flags & (menuResourceGrayed | menuResourcePopup))
        return;
    closePopup();
    PostMessageW(state.target, WM_COMMAND, MAKEWPARAM(item.id, 0), 0);
}

void openPopupFor(HWND bar, const menuBarExtra& state, size_t button)
{
    // Closing the old popup first hands the focus back, so the GetFocus below records the
    // program's window and not a popup about to vanish.
    closePopup();
    // The index comes from the menu bar resource and is checked against the separately loaded
    // menu.
    if (state.buttons[button].popup < 0 || size_t(state.buttons[button].popup) >= state.menu.items.size())
        return;
    const menuResourceItem& source = state.menu.items[size_t(state.buttons[button].popup)];
    auto extra = std::make_unique<popupExtra>();
    extra->target = state.target;
    extra->bar = bar;
    extra->previousFocus = GetFocus();
    extra->items = source.items;
    labelStyle style;
    LONG width = popupMinWidth, height = 0;
    for (const menuResourceItem& item : extra->items) {
        // The widest label decides, with padding on both sides: a label of 200 pixels gives 232,
        // and one of 100 stays at the minimum of 160.
        width = std::max<LONG>(width, measureLabel(item.text, style) + 2 * popupPadding);
        height += popupExtra::isSeparator(item) ? popupSeparatorHeight : popupItemHeight;
    }
    RECT barRect;
    GetWindowRect(bar, &barRect);
    RECT buttonRect =
        rectOffset(state.buttonRect(button, barRect.right - barRect.left), barRect.left, barRect.top);
    width = std::min<LONG>(width, barRect.right - barRect.left);
    // Lines the popup's right edge up with the button's, unless that would run off the left of the
    // screen: a button ending at 106 under a popup 160 wide would give -54, so it starts at 0.
    LONG left = std::max<LONG>(0, buttonRect.right - width);
    RECT rect{left, barRect.top - height, left + width, barRect.top};
    HWND popup = createSystemWindow(popupMenuClass.name, WS_POPUP, rect, bar, true, true, std::move(extra));
    if (!popup)
        return;
    // Recorded before the focus moves, so code that runs on the focus change can already find the
    // popup. The focus is what brings it the arrow, Enter and Escape keys.
    openPopup.store(popup);
    SetFocus(popup);
}

LRESULT menuBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        menuBarExtra state;
        RECT client{};
        bool known = copyExtra(window, &state, &client);
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        fillDcRect(dc, client, barColor);
        labelStyle style;
        style.bold = true;
        style.middle = true;
        style.align = labelAlign::center;
        for (size_t i = 0; known && i < state.buttons.size(); ++i) {
            RECT r = state.buttonRect(i, client.right);
            COLORREF face = int(i) == state.pressed ? barPressed : barColor;
            drawLabel(dc, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom}, face, barText,
                      state.buttons[i].label, style);
            if (i > 0)
                fillDcRect(dc, RECT{r.left, 8, r.left + 1, r.bottom - 8}, barText);
        }
        fillDcRect(dc, RECT{0, 0, client.right, 1}, RGB(0, 0, 0));
        EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        // WM_PAINT fills the whole client area itself, so a separate erase would only add flicker.
        return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
        menuBarExtra state;
        RECT client{};
        if (!copyExtra(window, &state, &client))
            return 0;
        POINT at = pointFromLParam(lParam);
        int hit = -1;
        for (size_t i = 0; i < state.buttons.size(); ++i)
            if (rectContains(state.buttonRect(i, client.right), at.x, at.y))
                hit = int(i);
        // Changes the window's extra but not `state`, which still holds the button that was
        // pressed before this message; the release test below depends on that.
        changeExtra<menuBarExtra>(
            window, [&](menuBarExtra& extra) { extra.pressed = message == WM_LBUTTONDOWN ? hit : -1; });
        InvalidateRect(window, nullptr, FALSE);
        // A release counts only on the button where the press began: pressing button 0 and letting
        // go over button 1 gives hit 1 against pressed 0, and nothing happens.
        if (message == WM_LBUTTONUP && hit >= 0 && hit == state.pressed) {
            const barButton& button = state.buttons[size_t(hit)];
            // A drop-down button without a popup index posts its command like a plain button.
            if ((button.style & TBSTYLE_DROPDOWN) && button.popup >= 0)
                openPopupFor(window, state, size_t(hit)); // the drop-down drops its popup, nothing more
            else
                PostMessageW(state.target, WM_COMMAND, MAKEWPARAM(button.command, 0), 0);
        }
        return 0;
    }
    case WM_DESTROY:
        // Closes the popup only if this bar opened it; one that belongs to another bar stays.
        if (HWND popup = openPopup.load()) {
            popupExtra state;
            if (copyExtra(popup, &state) && state.bar == window)
                closePopup();
        }
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT popupMenuProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        popupExtra state;
        RECT client{};
        copyExtra(window, &state, &client);
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        fillDcRect(dc, client, popupColor);
        labelStyle style;
        style.middle = true;
        for (size_t i = 0; i < state.items.size(); ++i) {
            RECT r = state.itemRect(i, client.right);
            if (popupExtra::isSeparator(state.items[i])) {
                fillDcRect(dc, RECT{4, (r.top + r.bottom) / 2, r.right - 4, (r.top + r.bottom) / 2 + 1},
                           RGB(128, 128, 128));
                continue;
            }
            bool lit = int(i) == state.highlight;
            bool grayed = (state.items[i].flags & menuResourceGrayed) != 0;
            COLORREF back = lit ? systemColor(COLOR_HIGHLIGHT) : popupColor;
            // Gray wins over the highlight colour, so a disabled item still looks disabled when
            // lit.
            COLORREF ink = grayed ? RGB(128, 128, 128) : lit ? systemColor(COLOR_HIGHLIGHTTEXT) : popupText;
            // The empty label paints the row's background nearly edge to edge, so the highlight
            // also covers the padding beside the text drawn next.
            drawLabel(dc, RECT{1, r.top, r.right - 1, r.bottom}, back, ink, u"", style);
            drawLabel(dc, RECT{popupPadding, r.top, r.right - popupPadding, r.bottom}, back, ink,
                      state.items[i].text, style);
        }
        frameDcRect(dc, client, RGB(0, 0, 0));
        EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN: {
        popupExtra state;
        RECT client{};
        copyExtra(window, &state, &client);
        // Over a separator this is -1, which clears the highlight.
        int hit = state.itemAt(pointFromLParam(lParam).y, client.right);
        changeExtra<popupExtra>(window, [&](popupExtra& extra) { extra.highlight = hit; });
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    }
    case WM_LBUTTONUP: {
        popupExtra state;
        RECT client{};
        copyExtra(window, &state, &client);
        POINT at = pointFromLParam(lParam);
        // itemAt ignores x, so a release beside the popup has to be ruled out here.
        if (at.x >= 0 && at.x < client.right)
            choosePopupItem(window, state.itemAt(at.y, client.right));
        return 0;
    }
    case WM_KEYDOWN: {
        popupExtra state;
        copyExtra(window, &state);
        int n = int(state.items.size());
        if (wParam == VK_ESCAPE) {
            closePopup();
        } else if (wParam == VK_RETURN) {
            choosePopupItem(window, state.highlight);
        } else if ((wParam == VK_UP || wParam == VK_DOWN) && n > 0) {
            // Going up adds n - 1 modulo n, which is one step back without a negative remainder:
            // with 4 items, up from 0 gives (0 + 3) % 4 = 3.
            int step = wParam == VK_UP ? n - 1 : 1;
            int next = state.highlight < 0 ? (wParam == VK_UP ? n - 1 : 0) : (state.highlight + step) % n;
            // Skips separators in the direction of travel. The limit of n tries ends the loop in a
            // menu made of nothing but separators.
            for (int tries = 0; tries < n && popupExtra::isSeparator(state.items[size_t(next)]); ++tries)
                next = (next + step) % n;
            changeExtra<popupExtra>(window, [&](popupExtra& extra) { extra.highlight = next; });
            InvalidateRect(window, nullptr, FALSE);
        }
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// A move that fits a window to `area`, keeping its place in the z-order.
windowMove fitMove(HWND window, const RECT& area)
{
    // The null insert-after window has no effect, because SWP_NOZORDER is set.
    return windowMove{window,
                      nullptr,
                      area.left,
                      area.top,
                      area.right - area.left,
                      area.bottom - area.top,
                      SWP_NOZORDER | SWP_NOACTIVATE};
}

// A bar belongs to the window its commands go to, so the search goes by `target`. The caller holds
// windowLock.
bool hasMenuBarLocked(HWND window)
{
    for (HWND top : topLevelOrderLocked())
        if (windowRef bar = findWindowLocked(top))
            if (auto* extra = dynamic_cast<menuBarExtra*>(bar->extra.get()); extra && extra->target == window)
                return true;
    return false;
}

HWND makeMenuBar(HWND parent, std::unique_ptr<menuBarExtra> extra)
{
    RECT rect;
    {
        // The guard covers only the screen size and is released before the window is created.
        std::lock_guard<std::mutex> guard(windowLock);
        rect = RECT{0, screenHeightLocked() - screenMenuBarHeight, screenWidthLocked(), screenHeightLocked()};
    }
    extra->target = parent;
    return createSystemWindow(menuBarClass.name, WS_POPUP, rect, parent, true, false, std::move(extra));
}

} // namespace

const systemClass menuBarClass{u"menu_worker", &menuBarProc, nullptr};
const systemClass popupMenuClass{u"pellandorPopupMenu", &popupMenuProc, nullptr};

void shellCloseMenus() { closePopup(); }

bool shellMenuClickOutside(LONG x, LONG y)
{
    HWND popup = openPopup.load();
    if (!popup)
        return false;
    RECT rect;
    // If the popup's rectangle cannot be read, the click counts as outside and the popup is
    // closed.
    if (GetWindowRect(popup, &rect) && rectContains(rect, x, y))
        return false;
    closePopup();
    return true;
}

RECT shellWorkAreaLocked(bool withMenuBar)
{
    return RECT{0, screenTitleStripHeight, screenWidthLocked(),
                screenHeightLocked() - (withMenuBar ? screenMenuBarHeight : 0)};
}

// Only works out the moves; the caller applies them. Top-level windows that are neither the strip,
// a menu bar nor marked fullScreen get no move and keep their place.
std::vector<windowMove> shellLayoutForScreenLocked()
{
    std::vector<windowMove> moves;
    LONG w = screenWidthLocked(), h = screenHeightLocked();
    for (HWND top : topLevelOrderLocked()) {
        windowRef window = findWindowLocked(top);
        if (!window)
            continue;
        if (top == titleStripWindow())
            moves.push_back(fitMove(top, RECT{0, 0, w, screenTitleStripHeight}));
        else if (dynamic_cast<menuBarExtra*>(window->extra.get()))
            moves.push_back(fitMove(top, RECT{0, h - screenMenuBarHeight, w, h}));
        else if (window->fullScreen)
            moves.push_back(fitMove(top, shellWorkAreaLocked(hasMenuBarLocked(top))));
    }
    return moves;
}

BOOL SHInitExtraControls()
{
    registerSystemClassesOnce();
    return TRUE;
}

BOOL SHCreateMenuBar(SHMENUBARINFO* info)
{
    if (!info || (info->cbSize != SHMENUBARINFO_HANDHELD_SIZE && info->cbSize != sizeof(SHMENUBARINFO)))
        return FALSE;
    // Cleared early, so that a failure from here on leaves no stale handle with the caller.
    info->hwndMB = nullptr;
    if (!IsWindow(info->hwndParent))
        return FALSE;
    // Repeated here so that a bar can be made without a prior SHInitExtraControls.
    registerSystemClassesOnce();
    auto extra = std::make_unique<menuBarExtra>();
    // An empty bar reads no resources and has no buttons, but still takes its strip at the bottom
    // of the screen.
    if (!(info->dwFlags & SHCMBF_EMPTYBAR)) {
        menuBarResource bar;
        if (!loadMenuBarResource(info->hInstRes, MAKEINTRESOURCEW(info->nToolBarId), &bar))
            return FALSE;
        if (!loadMenuResource(info->hInstRes, MAKEINTRESOURCEW(bar.menuId), &extra->menu))
            return FALSE;
        for (const menuBarButton& source : bar.buttons) {
            barButton button;
            WCHAR label[100];
            LoadStringW(info->hInstRes, source.label, label, 100);
            button.label = label;
            button.command = source.command;
            button.style = source.style;
            // 0xFFFF in the resource means no popup and becomes -1, the value the click code tests
            // for.
            button.popup = source.popupIndex == 0xFFFF ? -1 : int(source.popupIndex);
            extra->buttons.push_back(button);
        }
    }
    HWND bar = makeMenuBar(info->hwndParent, std::move(extra));
    info->hwndMB = bar;
    return bar ? TRUE : FALSE;
}

BOOL SHHandleWMActivate(HWND, WPARAM wParam, LPARAM, SHACTIVATEINFO* info, DWORD)
{
    if (!info)
        return FALSE;
    // Only the low word tells activation from deactivation; the high word carries the minimized
    // state.
    bool active = LOWORD(wParam) != WA_INACTIVE;
    info->fActive = active ? 1 : 0;
    if (!active)
        info->hwndLastFocus = GetFocus();
    return TRUE;
}

BOOL SHHandleWMSettingChange(HWND handle, WPARAM wParam, LPARAM, SHACTIVATEINFO*)
{
    if (wParam != SETTINGCHANGE_RESET)
        return TRUE;
    RECT area;
    {
        lockedWindow window(handle);
        // Child windows have no place in the work area, and full-screen ones are already covered
        // by shellLayoutForScreenLocked.
        if (!window || window->parent || window->fullScreen)
            return FALSE;
        // Only a window that sat in the work area follows it.
        if (window->rect.left != 0 || window->rect.top != screenTitleStripHeight)
            return TRUE;
        area = shellWorkAreaLocked(hasMenuBarLocked(window->handle));
        handle = window->handle;
    }
    applyWindowMoves({fitMove(handle, area)});
    return TRUE;
}

BOOL SHInitDialog(SHINITDLGINFO* info)
{
    if (!info || !(info->dwMask & SHIDIM_FLAGS))
        return FALSE;
    HWND dialog = info->hDlg;
    {
        lockedWindow window(dialog);
        if (!window || !window->isDialog)
            return FALSE;
        dialog = window->handle;
        window->doneButton = (info->dwFlags & SHIDIF_DONEBUTTON) != 0;
    }
    // Has to come before the sizing below: hasMenuBarLocked must find this bar for the dialog to
    // end above it.
    if (info->dwFlags & SHIDIF_EMPTYMENU)
        makeMenuBar(dialog, std::make_unique<menuBarExtra>());
    if (info->dwFlags & (SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIZEDLG)) {
        RECT area;
        {
            // Looked up again because the lock was released in between and the dialog may be gone.
            lockedWindow window(dialog);
            if (!window)
                return FALSE;
            // Makes shellLayoutForScreenLocked include the dialog in later layouts.
            window->fullScreen = true;
            area = shellWorkAreaLocked(hasMenuBarLocked(dialog));
        }
        applyWindowMoves({fitMove(dialog, area)});
    }
    // Comes after doneButton is set, so the repainted title strip shows the right state.
    shellChromeChanged();
    return TRUE;
}
