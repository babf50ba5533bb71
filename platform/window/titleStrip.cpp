// The title strip across the top of the screen: the active window's title
// and, for a dialog with a Done button or an OK button in its caption, an
// "OK" button at the right that sends it WM_COMMAND IDOK.
#include <atomic>

#include "platform/window/shellInternal.h"
#include "platform/window/systemClasses.h"

namespace {

// Turns the active window's state into what the strip shows and does. currentStateLocked computes
// a stripState on demand, and the paint, click and label code each ask for their own, so nothing
// can go stale between them. The window procedure copies the state under windowLock and releases
// the lock before drawing or posting. Other code reaches the strip through an atomic handle, which
// is null until createTitleStrip has run and again after destroyTitleStrip.
constexpr COLORREF stripColor = RGB(0, 51, 153);
constexpr COLORREF stripText = RGB(255, 255, 255);
constexpr int32_t okButtonWidth = 72;
constexpr int32_t margin = 8;

std::atomic<HWND> titleStrip{nullptr};

struct stripState {
    wideString title;
    HWND okTarget = nullptr;
    RECT okButton{};
};

// The caller must hold windowLock, as the active window's fields are read here. With no active
// window, or a hidden one, the title stays empty and okTarget null, while okButton is still
// computed.
stripState currentStateLocked(const windowObject& strip)
{
    stripState state;
    windowRef active = findWindowLocked(activeWindowLocked());
    if (active && windowShownLocked(*active)) {
        state.title = active->text;
        if (active->isDialog && (active->doneButton || (active->exStyle & WS_EX_CAPTIONOKBTN)))
            state.okTarget = active->handle;
    }
    LONG w = strip.rect.right - strip.rect.left;
    // For a strip 320 wide, left is 320 - 8 - 72 = 240 and right is 312; four pixels stay free
    // above and below.
    state.okButton = RECT{w - margin - okButtonWidth, 4, w - margin, screenTitleStripHeight - 4};
    return state;
}

struct stripExtra : labelledExtra {
    void labels(const windowObject& window, std::vector<screenLabel>& out) const override
    {
        stripState state = currentStateLocked(window);
        // okButton is relative to the strip, so the window's origin is added to give screen
        // coordinates.
        if (state.okTarget)
            out.push_back(screenLabel{u"OK", window.rect.left + state.okButton.left,
                                      window.rect.top + state.okButton.top,
                                      window.rect.left + state.okButton.right,
                                      window.rect.top + state.okButton.bottom});
    }
};

LRESULT titleStripProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        stripState state;
        RECT client{};
        {
            // windowLock is a std::mutex, which a thread cannot take twice, so the guard covers
            // just the copy. If the strip is gone, the default state paints an empty bar.
            std::lock_guard<std::mutex> guard(windowLock);
            windowRef strip = findWindowLocked(window);
            if (strip)
                state = currentStateLocked(*strip);
        }
        GetClientRect(window, &client);
        labelStyle titleStyle;
        titleStyle.bold = true;
        titleStyle.middle = true;
        RECT titleBox{margin, 0, state.okTarget ? state.okButton.left - margin : client.right - margin,
                      client.bottom};
        fillDcRect(dc, client, stripColor);
        drawLabel(dc, titleBox, stripColor, stripText, state.title, titleStyle);
        if (state.okTarget) {
            labelStyle okStyle;
            okStyle.bold = true;
            okStyle.middle = true;
            okStyle.align = labelAlign::center;
            // One pixel in from the frame on each side, so the label's box does not cover the
            // outline.
            RECT inner{state.okButton.left + 1, state.okButton.top + 1, state.okButton.right - 1,
                       state.okButton.bottom - 1};
            frameDcRect(dc, state.okButton, stripText);
            drawLabel(dc, inner, stripColor, stripText, u"OK", okStyle);
        }
        EndPaint(window, &paint);
        return 0;
    }
    case WM_LBUTTONUP: {
        // The casts to int16_t keep the sign: a coordinate word of 0xFFFF becomes -1, left of or
        // above the strip, and not 65535.
        POINT at{int16_t(LOWORD(uintptr_t(lParam))), int16_t(HIWORD(uintptr_t(lParam)))};
        stripState state;
        {
            std::lock_guard<std::mutex> guard(windowLock);
            windowRef strip = findWindowLocked(window);
            if (strip)
                state = currentStateLocked(*strip);
        }
        // Right and bottom edges are exclusive: at width 320, x from 240 to 311 hits. The message
        // is posted, so the strip does not wait for the dialog to handle it.
        if (state.okTarget && at.x >= state.okButton.left && at.x < state.okButton.right &&
            at.y >= state.okButton.top && at.y < state.okButton.bottom)
            PostMessageW(state.okTarget, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

const systemClass titleStripClass{u"pellandorTitleStrip", &titleStripProc, nullptr};

void createTitleStrip()
{
    // Tests the window and not just the handle, so a handle whose window no longer exists does not
    // block making a new strip.
    if (IsWindow(titleStrip.load()))
        return;
    RECT rect{0, 0, screenWidth(), screenTitleStripHeight};
    titleStrip = createSystemWindow(titleStripClass.name, WS_POPUP, rect, nullptr, true, true,
                                    std::make_unique<stripExtra>());
}

void destroyTitleStrip()
{
    HWND strip = titleStrip.exchange(nullptr);
    if (strip)
        DestroyWindow(strip);
}

void shellChromeChanged()
{
    screenTitleMayHaveChanged();
    HWND strip = titleStrip.load();
    // No background erase is requested, because WM_PAINT fills the whole client area itself.
    if (strip)
        InvalidateRect(strip, nullptr, FALSE);
}

HWND titleStripWindow()
{
    return titleStrip;
}
