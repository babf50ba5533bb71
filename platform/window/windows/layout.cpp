// Window geometry and the screen layout: positions and sizes, showing and
// hiding, z-order, which part of each window is visible (its view on the
// screen), the update regions that uncovering creates, and activation.
#include <algorithm>

#include "platform/window/screen/screen.h"
#include "platform/window/windowSystem.h"

namespace {

HWND activeWindow = nullptr; // guarded by windowLock
// Kept apart from activeWindow, under the same lock: activateWindow sets both, SetFocus changes
// only this one.
HWND focusWindow = nullptr;
screenRegion desktopShown; // the screen not covered by any window, as last filled
// While false, desktopShown is ignored and the next refresh fills the whole uncovered area.
bool desktopFilled = false;

LONG width(const RECT& r) { return r.right - r.left; }
LONG height(const RECT& r) { return r.bottom - r.top; }

// Takes the shown windows of `order` (top first) out of `region`, those
// above `stop` only when it is given.
void subtractShownLocked(screenRegion& region, const std::vector<HWND>& order, HWND stop = nullptr)
{
    // Handles without a window and windows that are not shown cover nothing, so they take nothing
    // out of the region.
    for (HWND handle : order) {
        if (handle == stop)
            break;
        windowRef window = findWindowLocked(handle);
        if (window && windowShownLocked(*window))
            region.subtract(windowScreenRectLocked(*window));
    }
}

// The result is in screen coordinates. The window's rectangle is cut to the screen, then the walk
// up the parents cuts it to each ancestor and takes out the siblings lying above. A hidden window,
// or one with an ancestor that can no longer be found, gets an empty region.
screenRegion visibleRegionLocked(const windowObject& window)
{
    screenRegion region;
    if (!windowShownLocked(window))
        return region;
    region.add(
        rectIntersection(windowScreenRectLocked(window), RECT{0, 0, screenWidthLocked(), screenHeightLocked()}));
    // Inside every ancestor, under every sibling above at each level.
    const windowObject* node = &window;
    while (node->parent) {
        windowRef parent = findWindowLocked(node->parent);
        if (!parent)
            return screenRegion{};
        region.intersect(windowScreenRectLocked(*parent));
        // Children are listed top first, so stopping at the node takes out only the siblings above
        // it.
        subtractShownLocked(region, parent->children, node->handle);
        node = parent.get();
    }
    // The walk has ended at the root, so this takes out the top-level windows above the whole
    // family.
    subtractShownLocked(region, topLevelOrderLocked(), node->handle);
    // A window never draws over its own children.
    subtractShownLocked(region, window.children);
    return region;
}

// Sends to a window of this thread; posts to a window of another, so that
// activation never waits on a thread that may be waiting on this one.
void notify(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Callers must have released windowLock: the window procedure may run right here and call
    // functions such as GetFocus, which take that lock, and it is not recursive.
    windowRef target = findWindow(window);
    if (!target)
        return;
    if (target->queue->thread == std::this_thread::get_id())
        callWindowProcedure(window, message, wParam, lParam);
    else
        PostMessageW(window, message, wParam, lParam);
}

} // namespace

// Changes the order only; the screen follows at the caller's next refreshLayoutLocked. A topmost
// window goes to the front, any other one below the leading topmost windows. With order T, A, B
// and only T topmost, raising B removes it, steps past T and gives T, B, A. Children are left
// alone, since this order holds top-level windows.
void raiseWindowLocked(windowObject& window)
{
    if (window.parent)
        return;
    std::vector<HWND>& order = topLevelOrderLocked();
    // Taken out first, so the handle is never listed twice; a window not yet in the order is
    // simply inserted.
    order.erase(std::remove(order.begin(), order.end(), window.handle), order.end());
    size_t at = 0;
    if (!window.topmost)
        while (at < order.size()) {
            windowRef other = findWindowLocked(order[at]);
            if (!other || !other->topmost)
                break;
            ++at;
        }
    order.insert(order.begin() + long(at), window.handle);
}

// A window's rect is relative to its parent, so the origins are added up to the root: a child at
// 5,5 in a top-level window at 100,40 has its origin at 105,45.
POINT windowOriginLocked(const windowObject& window)
{
    POINT origin{window.rect.left, window.rect.top};
    HWND parent = window.parent;
    while (parent) {
        windowRef up = findWindowLocked(parent);
        if (!up)
            break;
        origin.x += up->rect.left;
        origin.y += up->rect.top;
        parent = up->parent;
    }
    return origin;
}

RECT windowScreenRectLocked(const windowObject& window)
{
    POINT origin = windowOriginLocked(window);
    return RECT{origin.x, origin.y, origin.x + width(window.rect), origin.y + height(window.rect)};
}

bool windowShownLocked(const windowObject& window)
{
    const windowObject* node = &window;
    // Holds a reference to the ancestor that `node` points at while it is being read.
    windowRef keep;
    for (;;) {
        // One hidden or destroyed window anywhere up the chain hides everything below it.
        if (!node->visible || node->destroyed)
            return false;
        if (!node->parent)
            return true;
        keep = findWindowLocked(node->parent);
        if (!keep)
            return false;
        node = keep.get();
    }
}

// Takes the region in client coordinates and adds only what falls inside the client area. When
// nothing does, the window's thread is not woken.
void invalidateLocked(windowObject& window, const screenRegion& region, bool erase)
{
    if (region.empty())
        return;
    RECT client = clientRectLocked(window);
    bool added = false;
    for (const RECT& r : region.rects) {
        RECT cut = rectIntersection(r, client);
        if (!rectEmpty(cut)) {
            window.update.add(cut);
            added = true;
        }
    }
    if (!added)
        return;
    // A pending erase stays pending: a later invalidation without erase must not cancel it.
    window.erase = window.erase || erase;
    // This takes the queue's lock while windowLock is held. That order, windowLock first, has to
    // be kept everywhere, or two threads can block each other.
    wakeQueue(*window.queue);
}

// Call this under windowLock after changing a position, a size, visibility or the order. It works
// out again what each window shows and invalidates what was not visible before. A window still at
// the same origin that showed columns 0 to 50 and now shows 0 to 100 repaints only 50 to 100. The
// window `keepUpdate` gets its new view but no new update region.
void refreshLayoutLocked(HWND keepUpdate)
{
    HBITMAP screen = screenBitmapLocked();
    for (const windowRef& window : allWindowsLocked()) {
        screenRegion shown = visibleRegionLocked(*window);
        POINT origin = windowOriginLocked(*window);
        screenRegion fresh = shown;
        // lastVisible is in screen coordinates, so it can be compared only while the origin is
        // unchanged. After a move the same pixels belong to other client points, and the whole
        // visible part counts as fresh.
        if (window->viewSet && origin.x == window->lastOrigin.x && origin.y == window->lastOrigin.y)
            for (const RECT& r : window->lastVisible.rects)
                fresh.subtract(r);
        if (window->handle != keepUpdate) {
            // From screen to client coordinates, as invalidateLocked expects: with the origin at
            // 100,40 the point 110,50 becomes 10,10.
            fresh.offset(-origin.x, -origin.y);
            invalidateLocked(*window, fresh, true);
        }
        // Recorded for `keepUpdate` as well, so the part skipped for it does not count as fresh at
        // the next refresh while the window stays in place.
        window->lastVisible = shown;
        window->lastOrigin = origin;
        window->viewSet = true;
        setSurfaceView(window->view, screen, origin.x, origin.y, shown.rects.data(), int32_t(shown.rects.size()));
    }
    // What no window covers shows the desktop colour.
    screenRegion desktop;
    desktop.add(RECT{0, 0, screenWidthLocked(), screenHeightLocked()});
    subtractShownLocked(desktop, topLevelOrderLocked());
    // Only desktop that has just been uncovered is filled; what already showed the colour is not
    // drawn again.
    screenRegion exposed = desktop;
    if (desktopFilled)
        for (const RECT& r : desktopShown.rects)
            exposed.subtract(r);
    fillScreenLocked(exposed, screenDesktopColor);
    desktopShown = desktop;
    desktopFilled = true;
}

void refreshLayoutLocked() { refreshLayoutLocked(nullptr); }

// Draws nothing itself. The next refresh then treats all visible parts of the windows as fresh and
// fills the whole uncovered desktop.
void forgetScreenLayoutLocked()
{
    for (const windowRef& window : allWindowsLocked())
        window->viewSet = false;
    desktopFilled = false;
}

// Works in two phases: all changes are made under windowLock with one refresh at the end, then the
// messages go out with the lock released. Returns false, with nothing changed, when a window in
// the list does not exist.
bool applyWindowMoves(const std::vector<windowMove>& moves)
{
    // What is left to send for one window after the lock is released; w and h are its new size.
    struct change {
        HWND window;
        bool moved, sized;
        LONG w, h;
        bool activate;
    };
    std::vector<change> changes;
    HWND keepUpdate = nullptr;
    {
        std::lock_guard<std::mutex> guard(windowLock);
        // Checked before the first change, so a batch applies whole or not at all. The lock stays
        // held, so the loop below can use its lookups without testing them.
        for (const windowMove& move : moves)
            if (!findWindowLocked(move.window))
                return false;
        for (const windowMove& move : moves) {
            windowRef window = findWindowLocked(move.window);
            RECT before = window->rect;
            RECT after = before;
            // The position is settled first and the size is then measured from it. A window at
            // 10,10 to 60,40 moved to 20,10 with SWP_NOSIZE ends at 20,10 to 70,40. Negative sizes
            // become 0.
            if (!(move.flags & SWP_NOMOVE))
                after = RECT{move.x, move.y, move.x + width(before), move.y + height(before)};
            if (!(move.flags & SWP_NOSIZE))
                after = RECT{after.left, after.top, after.left + std::max(move.width, 0),
                             after.top + std::max(move.height, 0)};
            window->rect = after;
            // Compared with the old rectangle rather than the flags, so a move to the place the
            // window already has sends no message.
            bool sized = width(after) != width(before) || height(after) != height(before);
            bool moved = after.left != before.left || after.top != before.top;
            if (move.flags & SWP_NOREDRAW)
                keepUpdate = window->handle;
            else if (sized && (window->windowClass->info.style & (CS_HREDRAW | CS_VREDRAW))) {
                // With either redraw style, a change of width or height repaints the whole client
                // area, not just the part uncovered.
                screenRegion all;
                all.add(RECT{0, 0, width(after), height(after)});
                invalidateLocked(*window, all, true);
            }
            bool activate = false;
            if (move.flags & SWP_SHOWWINDOW) {
                window->visible = true;
                // Only noted here, because activateWindow takes windowLock itself.
                activate = !window->parent && !window->chrome && !(move.flags & SWP_NOACTIVATE);
            }
            if (move.flags & SWP_HIDEWINDOW)
                window->visible = false;
            if (!(move.flags & SWP_NOZORDER) && !window->parent) {
                if (move.insertAfter == HWND_TOP || !findWindowLocked(move.insertAfter)) {
                    raiseWindowLocked(*window);
                } else {
                    std::vector<HWND>& order = topLevelOrderLocked();
                    order.erase(std::remove(order.begin(), order.end(), window->handle), order.end());
                    // Searched after the erase, which would have invalidated the iterator. With
                    // order A, B, C, putting C after A gives A, C, B. An insertAfter that is not
                    // in this order, such as a child window, puts the window at the bottom.
                    auto at = std::find(order.begin(), order.end(), findWindowLocked(move.insertAfter)->handle);
                    order.insert(at == order.end() ? at : at + 1, window->handle);
                }
            }
            changes.push_back(change{window->handle, moved, sized, width(after), height(after), activate});
        }
        // One refresh for the whole batch, so positions in between uncover nothing. keepUpdate can
        // name only one window and is passed only for a single move.
        refreshLayoutLocked(moves.size() == 1 ? keepUpdate : nullptr);
    }
    // These handlers may change or destroy windows. SendMessageW looks each handle up again, so a
    // window gone by then gets nothing.
    for (const change& c : changes) {
        if (c.moved)
            SendMessageW(c.window, WM_MOVE, 0, 0);
        if (c.sized)
            SendMessageW(c.window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(c.w), WORD(c.h)));
        if (c.activate)
            activateWindow(c.window);
    }
    return true;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int w, int h, UINT flags)
{
    return applyWindowMoves({windowMove{window, insertAfter, x, y, w, h, flags}}) ? TRUE : FALSE;
}

BOOL MoveWindow(HWND window, int x, int y, int w, int h, BOOL repaint)
{
    // SWP_NOZORDER matters here: without it the null insertAfter would read as HWND_TOP and raise
    // the window.
    return SetWindowPos(window, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL ShowWindow(HWND handle, int command)
{
    // Decided under the lock, carried out after it is released, since activateWindow takes the
    // lock itself.
    bool wasVisible, activate = false, deactivate = false;
    {
        lockedWindow window(handle);
        if (!window)
            return FALSE;
        handle = window->handle;
        wasVisible = window->visible;
        window->visible = command != SW_HIDE;
        if (window->visible && !wasVisible && !window->parent)
            raiseWindowLocked(*window);
        refreshLayoutLocked();
        activate = window->visible && !window->parent && !window->chrome && command != SW_SHOWNA &&
                   command != SW_SHOWNOACTIVATE;
        deactivate = !window->visible && activeWindow == handle;
    }
    if (activate)
        activateWindow(handle);
    if (deactivate) {
        HWND next;
        {
            std::lock_guard<std::mutex> guard(windowLock);
            // The window is already hidden, so it cannot be chosen again. With no candidate this
            // is null, and activateWindow then leaves no window active.
            next = nextActiveWindowLocked();
        }
        activateWindow(next);
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL GetWindowRect(HWND handle, RECT* rect)
{
    lockedWindow window(handle);
    if (!window || !rect)
        return FALSE;
    *rect = windowScreenRectLocked(*window);
    return TRUE;
}

BOOL GetClientRect(HWND handle, RECT* rect)
{
    lockedWindow window(handle);
    if (!window || !rect)
        return FALSE;
    *rect = clientRectLocked(*window);
    return TRUE;
}

namespace {

// Moves a point by a window's screen origin, forward (`sign` 1) or back (-1).
BOOL moveByOrigin(HWND handle, POINT* point, LONG sign)
{
    // With the window's origin at 105,45, the client point 3,4 becomes screen point 108,49, and
    // `sign` -1 turns it back. On failure the point is left untouched.
    lockedWindow window(handle);
    if (!window || !point)
        return FALSE;
    POINT origin = windowOriginLocked(*window);
    point->x += sign * origin.x;
    point->y += sign * origin.y;
    return TRUE;
}

} // namespace

BOOL ClientToScreen(HWND handle, POINT* point) { return moveByOrigin(handle, point, 1); }

BOOL ScreenToClient(HWND handle, POINT* point) { return moveByOrigin(handle, point, -1); }

int GetSystemMetrics(int index)
{
    std::lock_guard<std::mutex> guard(windowLock);
    switch (index) {
    case SM_CXSCREEN:
        return screenWidthLocked();
    case SM_CYSCREEN:
        return screenHeightLocked();
    default:
        return 0;
    }
}

HWND windowAtPointLocked(LONG x, LONG y)
{
    auto holds = [&](const windowObject& window) { return rectContains(windowScreenRectLocked(window), x, y); };
    // The topmost shown window holding the point, then its deepest child there.
    for (HWND top : topLevelOrderLocked()) {
        windowRef hit = findWindowLocked(top);
        if (!hit || !windowShownLocked(*hit) || !holds(*hit))
            continue;
        // Each pass goes down one level, to the first child in top-first order that holds the
        // point, and ends when no child does.
        for (bool deeper = true; deeper;) {
            deeper = false;
            for (HWND childHandle : hit->children) {
                windowRef child = findWindowLocked(childHandle);
                if (child && windowShownLocked(*child) && holds(*child)) {
                    hit = child;
                    deeper = true;
                    // The loop must end here: `hit` now refers to the child, no longer to the
                    // window whose list is being walked.
                    break;
                }
            }
        }
        return hit->handle;
    }
    return nullptr;
}

// A null handle leaves no window active. Children, chrome windows and handles without a window are
// refused, and activating the active window again does nothing, not even raise it.
void activateWindow(HWND handle)
{
    HWND before;
    {
        lockedWindow window(handle);
        if (handle && (!window || window->chrome || window->parent))
            return;
        if (window)
            handle = window->handle;
        if (activeWindow == handle)
            return;
        before = activeWindow;
        activeWindow = handle;
        focusWindow = handle;
        if (window)
            raiseWindowLocked(*window);
        // Windows it owns stay above it.
        if (window) {
            // Collected first, because raising reorders the list being walked.
            std::vector<HWND> owned;
            for (HWND top : topLevelOrderLocked())
                if (windowRef other = findWindowLocked(top); other && other->owner == handle && !other->topmost)
                    owned.push_back(top);
            // Raised from the lowest up, which keeps their order among themselves. For W owning D1
            // and D2, the order W, D1, D2 becomes D2, W, D1 and then D1, D2, W.
            for (auto it = owned.rbegin(); it != owned.rend(); ++it)
                raiseWindowLocked(*findWindowLocked(*it));
        }
        refreshLayoutLocked();
    }
    // Sent after the lock is released, the window losing activation first; each message carries
    // the other window's handle.
    if (before)
        notify(before, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(handle));
    if (handle)
        notify(handle, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(before));
    shellChromeChanged();
}

HWND nextActiveWindowLocked()
{
    for (HWND top : topLevelOrderLocked())
        if (windowRef window = findWindowLocked(top);
            window && !window->chrome && windowShownLocked(*window) && window->enabled)
            return top;
    return nullptr;
}

HWND activeWindowHandle()
{
    std::lock_guard<std::mutex> guard(windowLock);
    return activeWindow;
}

// For callers already holding windowLock, where activeWindowHandle would lock it a second time.
HWND activeWindowLocked() { return activeWindow; }

// Only clears the handles: it sends no message and chooses no successor. It takes windowLock, so
// the caller must not hold it.
void forgetWindowForActivation(HWND handle)
{
    std::lock_guard<std::mutex> guard(windowLock);
    if (activeWindow == handle)
        activeWindow = nullptr;
    if (focusWindow == handle)
        focusWindow = nullptr;
}

HWND GetForegroundWindow() { return activeWindowHandle(); }

HWND GetActiveWindow() { return activeWindowHandle(); }

HWND SetFocus(HWND handle)
{
    HWND before;
    {
        std::lock_guard<std::mutex> guard(windowLock);
        before = focusWindow;
        // An unknown window leaves the focus where it was; a null handle takes the focus away from
        // every window.
        if (handle && !findWindowLocked(handle))
            return nullptr;
        focusWindow = handle;
    }
    if (before && before != handle)
        notify(before, WM_KILLFOCUS, reinterpret_cast<WPARAM>(handle), 0);
    if (handle && before != handle)
        notify(handle, WM_SETFOCUS, reinterpret_cast<WPARAM>(before), 0);
    return before;
}

HWND GetFocus()
{
    std::lock_guard<std::mutex> guard(windowLock);
    // The focused window may have gone since, so a stale handle is dropped before it is returned.
    if (focusWindow && !findWindowLocked(focusWindow))
        focusWindow = nullptr;
    return focusWindow;
}

// Keys go to the focus window, or to the active window when there is no live focus window. Null
// means there is nowhere to send them.
HWND keyTargetLocked()
{
    if (focusWindow && findWindowLocked(focusWindow))
        return focusWindow;
    if (activeWindow && findWindowLocked(activeWindow))
        return activeWindow;
    return nullptr;
}
