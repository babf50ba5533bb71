// The predefined controls: static (text, icon, bitmap), push button, list
// box and combo box. They draw with the dialog font on the dialog's white,
// keep their own items and selection, and tell their parent what the user
// did with WM_COMMAND.
#include <algorithm>

#include "platform/software/gdi.h"
#include "platform/text/text.h"
#include "platform/window/shell/shellInternal.h"
#include "platform/window/controls/systemClasses.h"

namespace {

constexpr COLORREF controlBackground = RGB(255, 255, 255);
constexpr COLORREF controlText = RGB(0, 0, 0);
constexpr COLORREF controlFrame = RGB(96, 96, 96);
constexpr COLORREF buttonFace = RGB(222, 222, 222);

// Holds plain handles with no cleanup of its own: nothing here deletes an icon or bitmap.
// STM_SETIMAGE returns the handle it replaces, so the sender can deal with the old image.
struct staticExtra : windowExtra {
    HICON icon = nullptr;
    HBITMAP bitmap = nullptr;
};

// The button's state between mouse down and mouse up. `pressed` is read and written under
// windowLock, and labels() reports the window text over the whole client area.
struct buttonExtra : labelledExtra {
    bool pressed = false;
    void labels(const windowObject& window, std::vector<screenLabel>& out) const override
    {
        out.push_back(screenLabelAt(window, window.text, clientRectLocked(window)));
    }
};

// Shared by list and combo boxes. `selection` is -1 or a valid index into `items`; listMessage
// keeps that true through every insertion, removal and reset, and the combo box's paint indexes
// `items` relying on it.
struct listExtra : windowExtra {
    std::vector<wideString> items;
    int selection = -1;
};

// Returns the control's own state, creating it on first use. The result is null when the window
// does not exist or already carries state of another type. The pointer is handed out after the
// local window lock object is gone, so callers take windowLock themselves before they touch the
// fields.
template <typename T>
T* extraOf(HWND handle)
{
    lockedWindow window(handle);
    if (!window)
        return nullptr;
    if (!window->extra)
        window->extra = std::make_unique<T>();
    return dynamic_cast<T*>(window->extra.get());
}

// A copy of what a control needs to draw itself or notify its parent, so that this work can go on
// without holding the window lock.
struct controlInfo {
    DWORD style = 0;
    WORD id = 0;
    HWND parent = nullptr;
    wideString text;
    RECT client{};
    int points = 8;
};

// Takes the whole snapshot in one go. For a window that no longer exists the defaults remain: an
// empty client rectangle and a null parent, which makes notifyParent do nothing.
controlInfo infoOf(HWND handle)
{
    controlInfo info;
    lockedWindow window(handle);
    if (!window)
        return info;
    info.style = window->style;
    info.id = window->id;
    info.parent = window->parent;
    info.text = window->text;
    info.client = clientRectLocked(*window);
    // The font size comes from the parent. A missing parent, or one with no positive size, leaves
    // the default of 8 points.
    if (windowRef parent = findWindowLocked(window->parent); parent && parent->fontPoints > 0)
        info.points = parent->fontPoints;
    return info;
}

// Posts rather than sends, so the control finishes its own message before the parent reacts. The
// low word of wParam is the control's id, the high word the notification code, and lParam the
// control's handle.
void notifyParent(const controlInfo& info, HWND control, WORD code)
{
    if (info.parent)
        PostMessageW(info.parent, WM_COMMAND, MAKEWPARAM(info.id, code), reinterpret_cast<LPARAM>(control));
}

// Messages every control treats alike: its extra state made at creation, a
// paint that covers everything, its text, and painting it anew after.
template <typename T>
bool commonMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // True means `*result` is set and the message is finished. On false `*result` is untouched and
    // the caller goes on to its own switch, which is why the callers can leave it uninitialised.
    switch (message) {
    case WM_CREATE:
        // Called for its side effect of creating the state; the returned pointer is not needed.
        extraOf<T>(window);
        *result = 0;
        return true;
    // Nonzero tells the sender that the background needs no further erasing. Each paint handler
    // must therefore fill the whole client area itself, or old pixels would stay.
    case WM_ERASEBKGND:
        *result = 1;
        return true;
    case WM_SETTEXT:
        *result = DefWindowProcW(window, message, wParam, lParam);
        // Comes after the default procedure has dealt with the new text, because the next paint
        // reads the text afresh through infoOf.
        InvalidateRect(window, nullptr, TRUE);
        return true;
    case WM_ENABLE:
        InvalidateRect(window, nullptr, TRUE);
        *result = 0;
        return true;
    default:
        return false;
    }
}

// Declared ahead of its definition because isStaticWindow compares window procedures with its
// address.
LRESULT staticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Recognises a static by its procedure, not by a class name. It takes windowLock itself, so it
// must not be called with that lock held.
bool isStaticWindow(HWND handle)
{
    std::lock_guard<std::mutex> guard(windowLock);
    windowRef window = findWindowLocked(handle);
    return window && window->procedure == &staticProc;
}

// Any type other than icon and bitmap counts as text, the same split that the paint handler makes.
bool isTextStatic(const controlInfo& info)
{
    DWORD type = info.style & SS_TYPEMASK;
    return type != SS_ICON && type != SS_BITMAP;
}

// Used both for measuring and for painting, so that the size found to fit is drawn with the same
// wrapping and alignment. Types other than centre and right are aligned left.
labelStyle staticTextStyle(const controlInfo& info)
{
    labelStyle style;
    style.points = info.points;
    style.wrap = true;
    style.shrinkToFit = true;
    DWORD type = info.style & SS_TYPEMASK;
    style.align = type == SS_CENTER ? labelAlign::center : type == SS_RIGHT ? labelAlign::right : labelAlign::left;
    return style;
}

// A client rectangle starts at (0, 0), so its right and bottom serve as width and height.
int32_t fittedStaticPixels(const controlInfo& info)
{
    return fittedLabelPixels(info.client.right, info.client.bottom, info.text, staticTextStyle(info));
}

// The size a text static is drawn at. In a dialog every visible text static
// takes the smallest size that any of them needs to fit its box, so that no
// line (the program's name above its notice, say) is drawn smaller than
// another for being the longer one.
int32_t staticPixels(HWND window, const controlInfo& info)
{
    // Starts from this control's own fit and only ever goes down. If three text statics fit at 21,
    // 18 and 20 pixels, each of them arrives at 18 when it is painted.
    int32_t size = fittedStaticPixels(info);
    bool inDialog = false;
    {
        // The lock has a scope of its own because isStaticWindow in the loop below takes it again,
        // and a std::mutex cannot be locked twice by one thread.
        std::lock_guard<std::mutex> guard(windowLock);
        windowRef parent = findWindowLocked(info.parent);
        inDialog = parent && parent->isDialog;
    }
    if (!inDialog)
        return size;
    for (HWND sibling = GetWindow(info.parent, GW_CHILD); sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
        // This window is already counted in `size`, and a hidden static must not shrink the
        // visible ones.
        if (sibling == window || !IsWindowVisible(sibling) || !isStaticWindow(sibling))
            continue;
        controlInfo other = infoOf(sibling);
        if (isTextStatic(other))
            size = std::min(size, fittedStaticPixels(other));
    }
    return size;
}

// Handles and images kept by statics.
LRESULT staticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result;
    if (commonMessage<staticExtra>(window, message, wParam, lParam, &result))
        return result;
    switch (message) {
    case STM_SETIMAGE: {
        staticExtra* extra = extraOf<staticExtra>(window);
        if (!extra)
            return 0;
        HANDLE before;
        {
            // The lock covers just the exchange of handles; the repaint is requested once it is
            // released. An image type other than icon or bitmap changes nothing and answers 0.
            std::lock_guard<std::mutex> guard(windowLock);
            if (wParam == IMAGE_ICON) {
                before = extra->icon;
                extra->icon = reinterpret_cast<HICON>(lParam);
            } else if (wParam == IMAGE_BITMAP) {
                before = extra->bitmap;
                extra->bitmap = reinterpret_cast<HBITMAP>(lParam);
            } else {
                return 0;
            }
        }
        InvalidateRect(window, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(before);
    }
    case STM_GETIMAGE: {
        staticExtra* extra = extraOf<staticExtra>(window);
        if (!extra)
            return 0;
        std::lock_guard<std::mutex> guard(windowLock);
        if (wParam == IMAGE_ICON)
            return reinterpret_cast<LRESULT>(extra->icon);
        if (wParam == IMAGE_BITMAP)
            return reinterpret_cast<LRESULT>(extra->bitmap);
        return 0;
    }
    case WM_PAINT: {
        controlInfo info = infoOf(window);
        staticExtra* extra = extraOf<staticExtra>(window);
        HICON icon = nullptr;
        HBITMAP bitmap = nullptr;
        if (extra) {
            // Copies the handles under the lock so that the drawing below runs without it.
            std::lock_guard<std::mutex> guard(windowLock);
            icon = extra->icon;
            bitmap = extra->bitmap;
        }
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        // An image static with no image set still paints its background, since nothing else erases
        // it.
        DWORD type = info.style & SS_TYPEMASK;
        if (type == SS_ICON) {
            fillDcRect(dc, info.client, controlBackground);
            if (icon)
                DrawIcon(dc, 0, 0, icon);
        } else if (type == SS_BITMAP) {
            fillDcRect(dc, info.client, controlBackground);
            if (bitmap) {
                // The size starts as zero, so if the bitmap cannot be queried the copy below
                // covers no pixels. The image is drawn unscaled from the top-left corner.
                BITMAP size{};
                GetObjectW(bitmap, sizeof size, &size);
                HDC source = CreateCompatibleDC(dc);
                // The previous object is selected back before the DC is deleted, which releases
                // the bitmap from it. A bitmap can be selected into only one DC at a time, so
                // leaving it selected could block later use.
                HGDIOBJ old = SelectObject(source, bitmap);
                BitBlt(dc, 0, 0, size.bmWidth, size.bmHeight, source, 0, 0, SRCCOPY);
                SelectObject(source, old);
                DeleteDC(source);
            }
        } else {
            labelStyle style = staticTextStyle(info);
            // Replaces the size in points with the one agreed among the dialog's text statics,
            // worked out anew at each paint.
            style.pixelSize = staticPixels(window, info);
            drawLabel(dc, info.client, controlBackground, controlText, info.text, style);
        }
        EndPaint(window, &paint);
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT buttonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result;
    if (commonMessage<buttonExtra>(window, message, wParam, lParam, &result))
        return result;
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
        buttonExtra* extra = extraOf<buttonExtra>(window);
        if (!extra)
            return 0;
        bool wasPressed;
        {
            // Reads the old state and stores the new one in a single step: a press sets it, a
            // release clears it. A second release without a press in between thus finds false and
            // cannot click again.
            std::lock_guard<std::mutex> guard(windowLock);
            wasPressed = extra->pressed;
            extra->pressed = message == WM_LBUTTONDOWN;
        }
        InvalidateRect(window, nullptr, TRUE);
        controlInfo info = infoOf(window);
        POINT at = pointFromLParam(lParam);
        // A click needs a press seen earlier, a release inside the client area and an enabled
        // window. On a button 100 by 40, releasing at (50, 20) clicks, while releasing at (120,
        // 20) only restores the unpressed look.
        if (message == WM_LBUTTONUP && wasPressed && rectContains(info.client, at.x, at.y) &&
            IsWindowEnabled(window))
            notifyParent(info, window, BN_CLICKED);
        return 0;
    }
    case WM_PAINT: {
        controlInfo info = infoOf(window);
        buttonExtra* extra = extraOf<buttonExtra>(window);
        bool pressed = false;
        if (extra) {
            std::lock_guard<std::mutex> guard(windowLock);
            pressed = extra->pressed;
        }
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        labelStyle style;
        style.points = info.points;
        style.align = labelAlign::center;
        style.middle = true;
        COLORREF face = pressed ? RGB(160, 160, 160) : buttonFace;
        drawFramedLabel(dc, info.client, controlFrame, face,
                        IsWindowEnabled(window) ? controlText : RGB(128, 128, 128), info.text, style);
        EndPaint(window, &paint);
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// List and combo boxes share their item handling; `codes` names the
// messages of each.
struct listMessages {
    // Both tables below are filled by position, so a member added or moved here must be added or
    // moved in each of them too.
    UINT add, insert, remove, reset, setSelection, getSelection, getText, getTextLength, count;
    LRESULT error;
};
constexpr listMessages listBoxMessages{LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT,
                                       LB_SETCURSEL, LB_GETCURSEL,    LB_GETTEXT,      LB_GETTEXTLEN,
                                       LB_GETCOUNT,  LB_ERR};
constexpr listMessages comboBoxMessages{CB_ADDSTRING, CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT,
                                        CB_SETCURSEL, CB_GETCURSEL,    CB_GETLBTEXT,    CB_GETLBTEXTLEN,
                                        CB_GETCOUNT,  CB_ERR};

// Handles an item message; false for any other message.
bool listMessage(HWND window, const listMessages& codes, UINT message, WPARAM wParam, LPARAM lParam,
                 LRESULT* result)
{
    // Unrelated messages leave before any state is looked up or created.
    if (message != codes.add && message != codes.insert && message != codes.remove && message != codes.reset &&
        message != codes.setSelection && message != codes.getSelection && message != codes.getText &&
        message != codes.getTextLength && message != codes.count)
        return false;
    listExtra* extra = extraOf<listExtra>(window);
    if (!extra) {
        *result = codes.error;
        return true;
    }
    bool repaint = false;
    {
        // Held from the range check to the use of the index, so the list cannot change between the
        // two.
        std::lock_guard<std::mutex> guard(windowLock);
        std::vector<wideString>& items = extra->items;
        int count = int(items.size());
        // A wParam of -1 comes out as the int -1, which the branches below treat as out of range.
        int index = int(intptr_t(wParam));
        if (message == codes.add || message == codes.insert) {
            LPCWSTR text = reinterpret_cast<LPCWSTR>(lParam);
            // Adding goes to the end, and so does inserting at a negative index or one past the
            // count. With 3 items, inserting at 1 gives position 1, while -1 or 7 gives position
            // 3.
            int at = message == codes.add || index < 0 || index > count ? count : index;
            items.insert(items.begin() + at, wideString(text ? text : u""));
            // Keeps the same item selected when one is put at or before it: selection 2 becomes 3
            // after an insertion at 1. With no selection, -1 is below every position and stays.
            if (extra->selection >= at)
                ++extra->selection;
            *result = at;
            repaint = true;
        } else if (message == codes.remove) {
            if (index < 0 || index >= count) {
                *result = codes.error;
            } else {
                items.erase(items.begin() + index);
                // With selection 2, removing item 2 clears the selection, removing item 0 moves it
                // to 1, and removing item 3 leaves it alone. The answer is the number of items
                // left.
                if (extra->selection == index)
                    extra->selection = -1;
                else if (extra->selection > index)
                    --extra->selection;
                *result = LRESULT(items.size());
                repaint = true;
            }
        } else if (message == codes.reset) {
            items.clear();
            extra->selection = -1;
            *result = 0;
            repaint = true;
        } else if (message == codes.setSelection) {
            // -1 clears the selection; both that and an index out of range
            // answer with the error value.
            if (index >= 0 && index < count) {
                extra->selection = index;
                *result = index;
            } else {
                extra->selection = -1;
                *result = codes.error;
            }
            repaint = true;
        } else if (message == codes.getSelection) {
            *result = extra->selection >= 0 ? extra->selection : codes.error;
        } else if (message == codes.count) {
            *result = count;
        } else if (index < 0 || index >= count) {
            *result = codes.error;
        } else if (message == codes.getTextLength) {
            *result = LRESULT(items[size_t(index)].size());
        } else {
            // No buffer size comes with the message, so the caller must provide room for the
            // item's length plus one for the terminator. The length message answers without
            // counting the terminator. A null buffer just gets the length back.
            LPWSTR buffer = reinterpret_cast<LPWSTR>(lParam);
            const wideString& item = items[size_t(index)];
            if (buffer) {
                std::copy(item.begin(), item.end(), buffer);
                buffer[item.size()] = 0;
            }
            *result = LRESULT(item.size());
        }
    }
    // Requested after the lock's scope has ended, and only when the items or selection were
    // touched.
    if (repaint)
        InvalidateRect(window, nullptr, TRUE);
    return true;
}

// Row height in pixels: 8 points give 21 + 8 = 29. Painting and hit testing in the list box both
// use it, so rows are found where they are drawn.
int itemHeight(int points) { return textPixelsForPoints(points) + 8; }

LRESULT listBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result;
    if (commonMessage<listExtra>(window, message, wParam, lParam, &result))
        return result;
    if (listMessage(window, listBoxMessages, message, wParam, lParam, &result))
        return result;
    switch (message) {
    case WM_LBUTTONDOWN: {
        controlInfo info = infoOf(window);
        // At 8 points a tap at y = 60 gives 60 / 29 = row 2.
        int row = pointFromLParam(lParam).y / itemHeight(info.points);
        // The control queries itself by message, and listMessage takes windowLock, so the lock
        // must not be held here. Without a selection the answer is the error value, which differs
        // from any valid row.
        int before = int(SendMessageW(window, LB_GETCURSEL, 0, 0));
        // A tap below the last item or on the row already selected changes nothing and sends no
        // notification.
        if (row < int(SendMessageW(window, LB_GETCOUNT, 0, 0)) && row != before) {
            // Setting the selection by message does not notify the parent; only this tap handler
            // does, and only if the style asks for it.
            SendMessageW(window, LB_SETCURSEL, WPARAM(row), 0);
            if (info.style & 0x0001u) // LBS_NOTIFY
                notifyParent(info, window, LBN_SELCHANGE);
        }
        return 0;
    }
    case WM_PAINT: {
        controlInfo info = infoOf(window);
        std::vector<wideString> items;
        int selection = -1;
        if (listExtra* extra = extraOf<listExtra>(window)) {
            // Copies the items as well as the selection, so that drawing neither holds the lock
            // nor sees a list changing under it.
            std::lock_guard<std::mutex> guard(windowLock);
            items = extra->items;
            selection = extra->selection;
        }
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        fillDcRect(dc, info.client, controlBackground);
        labelStyle style;
        style.points = info.points;
        style.middle = true;
        int h = itemHeight(info.points);
        // Stops at the first row that starts below the client area. With a height of 100 and rows
        // of 29, rows start at 0, 29, 58 and 87, so four are drawn and the last runs past the
        // edge.
        for (size_t i = 0; i < items.size() && LONG(i) * h < info.client.bottom; ++i) {
            RECT row{1, LONG(i) * h + 1, info.client.right - 1, LONG(i + 1) * h + 1};
            bool selected = int(i) == selection;
            drawLabel(dc, row, selected ? systemColor(COLOR_HIGHLIGHT) : controlBackground,
                      selected ? systemColor(COLOR_HIGHLIGHTTEXT) : controlText, items[i], style);
        }
        // Drawn last because the bottom row may have painted over the border.
        frameDcRect(dc, info.client, controlFrame);
        EndPaint(window, &paint);
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT comboBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result;
    if (commonMessage<listExtra>(window, message, wParam, lParam, &result))
        return result;
    if (listMessage(window, comboBoxMessages, message, wParam, lParam, &result))
        return result;
    switch (message) {
    case WM_LBUTTONDOWN: {
        // A tap moves on to the next item (the list is not dropped).
        int count = int(SendMessageW(window, CB_GETCOUNT, 0, 0));
        // Also keeps the remainder below from dividing by zero when the list is empty.
        if (count > 0) {
            // The error value for no selection is -1, so the first tap picks item 0. With 3 items,
            // a tap on item 2 wraps round to 0.
            int next = (int(SendMessageW(window, CB_GETCURSEL, 0, 0)) + 1) % count;
            SendMessageW(window, CB_SETCURSEL, WPARAM(next), 0);
            // Sent after each tap on a list with items, whatever the style, even when a single
            // item is merely selected again.
            notifyParent(infoOf(window), window, CBN_SELCHANGE);
        }
        return 0;
    }
    case WM_PAINT: {
        controlInfo info = infoOf(window);
        wideString shown;
        if (listExtra* extra = extraOf<listExtra>(window)) {
            // Checking for a negative selection is enough, as listMessage keeps it below the item
            // count.
            std::lock_guard<std::mutex> guard(windowLock);
            if (extra->selection >= 0)
                shown = extra->items[size_t(extra->selection)];
        }
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        // The box is one row high even when the window is taller: at 8 points a client height of
        // 120 gives 29, while a height of 20 gives 20.
        int h = std::min<LONG>(itemHeight(info.points), info.client.bottom);
        RECT box{0, 0, info.client.right, h};
        // Fills the whole client area, not just the box, because the part below the box is not
        // erased elsewhere.
        fillDcRect(dc, info.client, controlBackground);
        labelStyle style;
        style.points = info.points;
        style.middle = true;
        // A square of side h at the right is kept for the arrow. With a width of 100 and h of 29,
        // the text runs from 4 to 71 and the arrow from 71 to 100.
        drawLabel(dc, RECT{4, 1, box.right - h, box.bottom - 1}, controlBackground, controlText, shown, style);
        RECT arrow{box.right - h, 0, box.right, h};
        fillDcRect(dc, arrow, buttonFace);
        labelStyle arrowStyle = style;
        arrowStyle.align = labelAlign::center;
        drawLabel(dc, RECT{arrow.left + 1, 1, arrow.right - 1, arrow.bottom - 1}, buttonFace, controlText,
                  u"\u25BE", arrowStyle);
        frameDcRect(dc, box, controlFrame);
        EndPaint(window, &paint);
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

// The procedures are in the unnamed namespace, so these objects are what carries their addresses
// out, each under its class name.
const systemClass staticClass{u"static", &staticProc, nullptr};
const systemClass buttonClass{u"button", &buttonProc, nullptr};
const systemClass listBoxClass{u"listbox", &listBoxProc, nullptr};
const systemClass comboBoxClass{u"combobox", &comboBoxProc, nullptr};
