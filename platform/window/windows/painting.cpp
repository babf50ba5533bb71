// Painting: window device contexts are views onto the screen that the
// layout keeps clipped to what of the window is visible; a paint context is
// clipped further to the update region, which BeginPaint erases with the
// class background and empties. An empty update region paints nothing.
#include "platform/software/gdi.h"
#include "platform/window/windowSystem.h"

namespace {

// A clip that keeps a paint context from drawing at all: one pixel just
// outside the client area, which no view ever shows.
constexpr RECT paintNothing{-1, -1, 0, 0};

} // namespace

HDC GetDC(HWND handle)
{
    lockedWindow window(handle);
    if (!window)
        return nullptr;
    return createViewDc(window->view, nullptr, 0);
}

int ReleaseDC(HWND handle, HDC dc)
{
    if (!dc)
        return 0;
    windowRef window = findWindow(handle);
    void* owner = viewOwnerOfDc(dc);
    if (!owner || (window && owner != window.get()))
        return 0;
    return DeleteDC(dc) ? 1 : 0;
}

HDC BeginPaint(HWND handle, PAINTSTRUCT* paint)
{
    if (!paint)
        return nullptr;
    *paint = PAINTSTRUCT{};
    screenRegion region;
    bool erase;
    HDC dc;
    {
        lockedWindow window(handle);
        if (!window)
            return nullptr;
        handle = window->handle;
        region.rects.swap(window->update.rects);
        erase = window->erase;
        window->erase = false;
        if (region.empty())
            dc = createViewDc(window->view, &paintNothing, 1);
        else
            dc = createViewDc(window->view, region.rects.data(), int32_t(region.rects.size()));
    }
    paint->hdc = dc;
    paint->rcPaint = region.bounds();
    paint->fErase = FALSE;
    if (erase && !region.empty())
        paint->fErase = SendMessageW(handle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint)
{
    if (!paint || !paint->hdc)
        return FALSE;
    DeleteDC(paint->hdc);
    return TRUE;
}

BOOL InvalidateRect(HWND handle, const RECT* rect, BOOL erase)
{
    std::lock_guard<std::mutex> guard(windowLock);
    std::vector<windowRef> targets;
    if (!handle) {
        targets = allWindowsLocked();
    } else {
        windowRef window = findWindowLocked(handle);
        if (!window)
            return FALSE;
        targets.push_back(window);
    }
    for (const windowRef& window : targets) {
        screenRegion region;
        region.add(rect && handle ? *rect : clientRectLocked(*window));
        invalidateLocked(*window, region, erase != FALSE);
    }
    return TRUE;
}

BOOL ValidateRect(HWND handle, const RECT* rect)
{
    lockedWindow window(handle);
    if (!window)
        return FALSE;
    if (rect)
        window->update.subtract(*rect);
    else
        window->update.clear();
    if (window->update.empty())
        window->erase = false;
    return TRUE;
}

BOOL UpdateWindow(HWND handle)
{
    bool pending;
    {
        lockedWindow window(handle);
        if (!window)
            return FALSE;
        handle = window->handle;
        pending = !window->update.empty();
    }
    if (pending)
        SendMessageW(handle, WM_PAINT, 0, 0);
    return TRUE;
}
