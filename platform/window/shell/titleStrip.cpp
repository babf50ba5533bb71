// The title strip across the top of the screen: the active window's title
// and, for a dialog with a Done button or an OK button in its caption, an
// "OK" button at the right that sends it WM_COMMAND IDOK.
#include <atomic>

#include "platform/window/shell/shellInternal.h"
#include "platform/window/controls/systemClasses.h"

namespace {

// Draws the strip and turns a release on its OK button into a command for the active dialog.
// Nothing about the active window is cached: painting, clicking and label listing each go through
// currentStateLocked, so they share one rule for whether the button is there and where.
// shellChromeChanged therefore only has to ask for a repaint.
constexpr COLORREF stripColor = RGB(0, 51, 153);
constexpr COLORREF stripText = RGB(255, 255, 255);
constexpr int32_t okButtonWidth = 72;
constexpr int32_t margin = 8;

std::atomic<HWND> titleStrip{nullptr};

struct stripState {
    wideString title;
    // Null means no OK button. okButton is filled in either way, so test this first.
    HWND okTarget = nullptr;
    RECT okButton{};
    RECT client{};
};

// The caller holds windowLock. With no active window, or a hidden one, the title stays empty and
// there is no OK target.
stripState currentStateLocked(const windowObject& strip)
{
    stripState state;
    windowRef active = findWindowLocked(activeWindowLocked());
    if (active && windowShownLocked(*active)) {
        state.title = active->text;
        if (active->isDialog && (active->doneButton || (active->exStyle & WS_EX_CAPTIONOKBTN)))
            state.okTarget = active->handle;
    }
    state.client = clientRectLocked(strip);
    LONG w = state.client.right;
    // Measured from the right edge: on a strip 240 wide the button spans 160 to 232.
    state.okButton = RECT{w - margin - okButtonWidth, 4, w - margin, screenTitleStripHeight - 4};
    return state;
}

// Takes the lock just for the copy; a strip that is gone gives an empty state.
stripState stateOf(HWND window)
{
    lockedWindow strip(window);
    return strip ? currentStateLocked(*strip) : stripState{};
}

struct stripExtra : labelledExtra {
    void labels(const windowObject& window, std::vector<screenLabel>& out) const override
    {
        stripState state = currentStateLocked(window);
        if (state.okTarget)
            out.push_back(screenLabelAt(window, u"OK", state.okButton));
    }
};

LRESULT titleStripProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        stripState state = stateOf(window);
        const RECT& client = state.client;
        labelStyle titleStyle;
        titleStyle.bold = true;
        titleStyle.middle = true;
        // The title stops a margin short of the button, at 152 on a strip 240 wide, or runs to 232
        // without one.
        RECT titleBox{margin, 0, state.okTarget ? state.okButton.left - margin : client.right - margin,
                      client.bottom};
        fillDcRect(dc, client, stripColor);
        drawLabel(dc, titleBox, stripColor, stripText, state.title, titleStyle);
        if (state.okTarget) {
            labelStyle okStyle;
            okStyle.bold = true;
            okStyle.middle = true;
            okStyle.align = labelAlign::center;
            drawFramedLabel(dc, state.okButton, stripText, stripColor, stripText, u"OK", okStyle);
        }
        EndPaint(window, &paint);
        return 0;
    }
    case WM_LBUTTONUP: {
        POINT at = pointFromLParam(lParam);
        // Worked out at the moment of release, so the command goes to the dialog active then.
        stripState state = stateOf(window);
        if (state.okTarget && rectContains(state.okButton, at.x, at.y))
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
    // A second call keeps a live strip; a handle whose window is gone is replaced.
    if (IsWindow(titleStrip.load()))
        return;
    RECT rect{0, 0, screenWidth(), screenTitleStripHeight};
    titleStrip = createSystemWindow(titleStripClass.name, WS_POPUP, rect, nullptr, true, true,
                                    std::make_unique<stripExtra>());
}

void destroyTitleStrip()
{
    // Clears the handle before destroying, so titleStripWindow no longer returns a window on its
    // way out.
    HWND strip = titleStrip.exchange(nullptr);
    if (strip)
        DestroyWindow(strip);
}

void shellChromeChanged()
{
    screenTitleMayHaveChanged();
    HWND strip = titleStrip.load();
    // May be called before the strip exists or after it is destroyed; there is then nothing to
    // repaint.
    if (strip)
        InvalidateRect(strip, nullptr, FALSE);
}

HWND titleStripWindow() { return titleStrip; }
