// Message boxes drawn on the screen: a small box above everything with the
// caption in a strip, the text wrapped below it and an OK button. Return,
// Escape or a click on OK dismisses it. The caller's thread runs a nested
// message loop meanwhile, so its windows keep painting; every box shown is
// recorded for the tests.
#include "platform/window/controls/messageBoxes.h"

#include <atomic>
#include <chrono>
#include <condition_variable>

#include "platform/core/messageBox.h"
#include "platform/text/text.h"
#include "platform/window/shell/shellInternal.h"
#include "platform/window/controls/systemClasses.h"

namespace {

constexpr COLORREF boxCaptionColor = RGB(0, 51, 153);
constexpr COLORREF boxText = RGB(0, 0, 0);
constexpr COLORREF boxBackground = RGB(255, 255, 255);
constexpr COLORREF boxFrame = RGB(0, 0, 0);
constexpr int32_t boxMargin = 24; // from the screen's sides
constexpr int32_t padding = 12;
constexpr int32_t captionHeight = 40;
constexpr int32_t buttonWidth = 120;
constexpr int32_t buttonHeight = 44;

std::mutex recordLock;
std::condition_variable recordChanged;
std::vector<screenMessageBox> records;

struct boxExtra : labelledExtra {
    wideString caption;
    wideString text;
    RECT okButton{}; // client coordinates
    // Held by shared pointer because the waiting loop reads it after the window, and this object
    // with it, may be gone.
    std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);

    void labels(const windowObject& window, std::vector<screenLabel>& out) const override
    {
        out.push_back(screenLabelAt(window, u"OK", okButton));
    }
};

struct boxContent {
    wideString caption, text;
    RECT okButton{};
    RECT client{};
};

boxContent contentOf(HWND window)
{
    // Copies are taken while the window is locked, so painting and hit tests work without the
    // lock. A window that is gone yields empty strings and rectangles.
    boxContent content;
    lockedWindow box(window);
    if (!box)
        return content;
    if (auto* extra = dynamic_cast<boxExtra*>(box->extra.get())) {
        content.caption = extra->caption;
        content.text = extra->text;
        content.okButton = extra->okButton;
    }
    content.client = clientRectLocked(*box);
    return content;
}

void dismiss(HWND window)
{
    // Only raises the flag; destroying the window is left to the loop in drawnMessageBox.
    changeExtra<boxExtra>(window, [](boxExtra& extra) { extra.done->store(true); });
}

LRESULT messageBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        boxContent content = contentOf(window);
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        labelStyle captionStyle;
        captionStyle.bold = true;
        captionStyle.middle = true;
        labelStyle textStyle;
        textStyle.wrap = true;
        labelStyle okStyle;
        okStyle.bold = true;
        okStyle.middle = true;
        okStyle.align = labelAlign::center;
        RECT all = content.client;
        fillDcRect(dc, all, boxBackground);
        fillDcRect(dc, RECT{1, 1, all.right - 1, captionHeight}, boxCaptionColor);
        drawLabel(dc, RECT{padding, 1, all.right - padding, captionHeight}, boxCaptionColor, RGB(255, 255, 255),
                  content.caption, captionStyle);
        drawLabel(dc, RECT{padding, captionHeight + padding, all.right - padding, content.okButton.top - padding},
                  boxBackground, boxText, content.text, textStyle);
        drawFramedLabel(dc, content.okButton, boxFrame, RGB(222, 222, 222), boxText, u"OK", okStyle);
        // Drawn last, because the background fill above covers the outermost pixels too.
        frameDcRect(dc, all, boxFrame);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        // Reports the background as erased, since WM_PAINT fills the whole client area itself.
        return 1;
    case WM_KEYDOWN:
        if (wParam == VK_RETURN || wParam == VK_ESCAPE)
            dismiss(window);
        return 0;
    case WM_LBUTTONUP: {
        boxContent content = contentOf(window);
        POINT at = pointFromLParam(lParam);
        if (rectContains(content.okButton, at.x, at.y))
            dismiss(window);
        return 0;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            dismiss(window);
        return 0;
    case WM_CLOSE:
        // The default handling would destroy the window directly; going through the flag keeps
        // teardown in one place.
        dismiss(window);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Sizes the box for its text on the current screen.
RECT boxRectFor(const wideString& text, RECT* okButton)
{
    int32_t w = screenWidth() - 2 * boxMargin;
    int32_t h = screenHeight();
    textFont font{textPixelsForPoints(8), false};
    std::vector<textLine> lines;
    textWrap(font, text, w - 2 * padding, &lines);
    textLineMetrics metrics;
    textGetLineMetrics(font, &metrics);
    int32_t lineHeight = metrics.lineHeight > 0 ? metrics.lineHeight : textPixelsForPoints(8);
    // Empty text still gets the height of one line.
    int32_t textHeight = lineHeight * std::max<int32_t>(1, int32_t(lines.size()));
    // With one line of 20 pixels this is 40 + 12 + 20 + 12 + 44 + 12 = 140. The button then starts
    // at 84, and the text area in WM_PAINT runs from 52 to 72, exactly that line.
    int32_t boxHeight = captionHeight + padding + textHeight + padding + buttonHeight + padding;
    int32_t room = h - screenTitleStripHeight;
    // Long text is limited to the room below the title strip. The button is placed from the bottom
    // edge, so it is the text area that gives way.
    boxHeight = std::min(boxHeight, room);
    int32_t top = screenTitleStripHeight + std::max(0, (room - boxHeight) / 2);
    *okButton = RECT{(w - buttonWidth) / 2, boxHeight - padding - buttonHeight, (w + buttonWidth) / 2,
                     boxHeight - padding};
    return RECT{boxMargin, top, boxMargin + w, top + boxHeight};
}

} // namespace

const systemClass messageBoxClass{u"pellandorMessageBox", &messageBoxProc, nullptr};

// The caller must hold windowLock, as answerScreenMessageBox does. A box is recognised by the type
// of its extra, not by its class name.
HWND openMessageBoxLocked()
{
    for (HWND top : topLevelOrderLocked())
        if (windowRef window = findWindowLocked(top);
            window && windowShownLocked(*window) && dynamic_cast<boxExtra*>(window->extra.get()))
            return top;
    return nullptr;
}

int drawnMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    if (!activeScreenBackend())
        return messageBoxToStandardError(owner, text, caption, type);
    registerSystemClassesOnce();
    auto extra = std::make_unique<boxExtra>();
    extra->caption = caption ? caption : u"";
    extra->text = text ? text : u"";
    RECT rect = boxRectFor(extra->text, &extra->okButton);
    std::shared_ptr<std::atomic<bool>> done = extra->done;
    HWND previousFocus = GetFocus();
    HWND box =
        createSystemWindow(messageBoxClass.name, WS_POPUP, rect, nullptr, true, true, std::move(extra), caption);
    // Recorded once it is on the screen, so that a test that saw the record
    // can answer the box.
    size_t record;
    {
        std::lock_guard<std::mutex> guard(recordLock);
        records.push_back(screenMessageBox{narrow(caption ? caption : u""), narrow(text ? text : u""), true});
        record = records.size() - 1;
        recordChanged.notify_all();
    }
    if (box) {
        SetFocus(box);
        MSG message{};
        while (!done->load() && IsWindow(box)) {
            if (!GetMessageW(&message, nullptr, 0, 0)) {
                PostQuitMessage(int(message.wParam)); // for the loop that runs this one
                break;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        DestroyWindow(box);
        if (IsWindow(previousFocus))
            SetFocus(previousFocus);
    }
    {
        std::lock_guard<std::mutex> guard(recordLock);
        if (record < records.size())
            records[record].open = false;
        recordChanged.notify_all();
    }
    return IDOK;
}

std::vector<screenMessageBox> screenMessageBoxes()
{
    std::lock_guard<std::mutex> guard(recordLock);
    return records;
}

void clearScreenMessageBoxes()
{
    std::lock_guard<std::mutex> guard(recordLock);
    records.clear();
}

bool answerScreenMessageBox()
{
    HWND box;
    {
        std::lock_guard<std::mutex> guard(windowLock);
        box = openMessageBoxLocked();
    }
    return box && PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

bool waitForScreenMessageBoxes(size_t count, uint32_t realTimeoutMs)
{
    std::unique_lock<std::mutex> guard(recordLock);
    // Closed boxes count too, until the list is cleared. A count of 0 succeeds at once, and a
    // timeout returns whether the count was reached by then.
    return recordChanged.wait_for(guard, std::chrono::milliseconds(realTimeoutMs),
                                  [&] { return records.size() >= count; });
}
