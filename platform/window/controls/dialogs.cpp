// Modal dialogs: the second phase of making a dialog from its template
// (the window, then its controls from the parsed items), the dialog
// window's own procedure around the program's dialog procedure, the modal
// loop, dialog units, and the calls that reach controls by id.
#include <algorithm>

#include "platform/window/controls/dialogTemplate.h"
#include "platform/window/shell/shellInternal.h"
#include "platform/window/controls/systemClasses.h"

namespace {

// Base units of the dialog font at 8 points on the 192-dpi screen; other
// sizes scale with the point size.
constexpr int baseUnitX8 = 12;
// With 12 pixels to 4 horizontal units and 24 to 8 vertical ones, a dialog unit at 8 points is 3
// by 3 pixels.
constexpr int baseUnitY8 = 24;

// Handed to WM_CREATE as the creation parameter. It lives on the stack of DialogBoxIndirectParamW,
// so the window copies the fields instead of keeping the pointer.
struct dialogCreation {
    DLGPROC procedure;
    int points;
    wideString font;
};

// Adding 4 before dividing by 8 rounds to the nearest pixel: 9 points give (108 + 4) / 8 = 14.
int baseUnitX(int points) { return (baseUnitX8 * points + 4) / 8; }
int baseUnitY(int points) { return (baseUnitY8 * points + 4) / 8; }

// a * b / c rounded half away from zero, as the platform's MulDiv.
LONG mulDiv(LONG a, LONG b, LONG c)
{
    // The product is taken in 64 bits so that large coordinates do not overflow before the
    // division.
    int64_t product = int64_t(a) * b;
    int64_t half = c / 2;
    // Negative products are rounded as positive ones and negated: -5 * 1 / 2 gives -3, as 5 gives
    // 3. This relies on a positive c; the callers pass 4 and 8.
    return LONG(product >= 0 ? (product + half) / c : -((-product + half) / c));
}

// Dialog units to pixels: x by the horizontal base unit / 4, y by the
// vertical one / 8.
RECT mapDialogUnits(const RECT& units, int points)
{
    return RECT{mulDiv(units.left, baseUnitX(points), 4), mulDiv(units.top, baseUnitY(points), 8),
                mulDiv(units.right, baseUnitX(points), 4), mulDiv(units.bottom, baseUnitY(points), 8)};
}

// Maps the far edges, not the sizes, so that neighbours meet without gap or overlap. At 9 points a
// control at x = 1 with cx = 1 runs from 4 to 7, and one at x = 2 starts at 7; mapping the width
// alone would give 4 pixels.
RECT dialogUnitsToPixels(short x, short y, short cx, short cy, int points)
{
    return mapDialogUnits(RECT{x, y, x + cx, y + cy}, points);
}

LPCWSTR predefinedClass(WORD ordinal)
{
    switch (ordinal) {
    case dialogClassButton:
        return buttonClass.name;
    case dialogClassEdit: // shown as its text: there is no edit control
    case dialogClassStatic:
        return staticClass.name;
    case dialogClassListBox:
        return listBoxClass.name;
    case dialogClassComboBox:
        return comboBoxClass.name;
    default:
        // An unknown ordinal makes createControls fail, and with it the whole dialog.
        return nullptr;
    }
}

LRESULT dialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The dialog's state is stored before the lookup below, so the program's procedure already
    // receives WM_CREATE. A message that comes earlier finds no procedure and gets the default
    // handling.
    if (message == WM_CREATE) {
        auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* creation = static_cast<const dialogCreation*>(create->lpCreateParams);
        std::lock_guard<std::mutex> guard(windowLock);
        if (windowRef dialog = findWindowLocked(window); dialog && creation) {
            dialog->isDialog = true;
            dialog->dialogProcedure = creation->procedure;
            dialog->fontPoints = creation->points;
            dialog->fontName = creation->font;
        }
    }
    // The pointer is copied out and called without the lock, because dialog procedures call
    // functions such as EndDialog and GetDlgItem that take it.
    DLGPROC procedure = nullptr;
    {
        std::lock_guard<std::mutex> guard(windowLock);
        if (windowRef dialog = findWindowLocked(window))
            procedure = dialog->dialogProcedure;
    }
    if (procedure) {
        BOOL handled = procedure(window, message, wParam, lParam);
        // A nonzero return only says that the message was handled; the actual answer is taken from
        // DWL_MSGRESULT. WM_INITDIALOG is the exception, its return value being the answer.
        // Handling WM_CLOSE this way also suppresses the cancel command below.
        if (handled)
            return message == WM_INITDIALOG ? handled : GetWindowLongW(window, DWL_MSGRESULT);
    }
    switch (message) {
    case WM_CREATE:
        return 0;
    case WM_CLOSE:
        // A dialog is not destroyed by closing it: it is told to cancel.
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
        return 0;
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(window, &client);
        fillDcRect(reinterpret_cast<HDC>(wParam), client, RGB(255, 255, 255));
        return 1;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Creates the controls of the parsed items; false when one cannot be made.
bool createControls(HWND dialog, HINSTANCE instance, const dialogSpec& spec, int points)
{
    for (const dialogItemSpec& item : spec.items) {
        LPCWSTR className =
            item.windowClass.isOrdinal ? predefinedClass(item.windowClass.ordinal) : item.windowClass.text.c_str();
        if (!className)
            return false;
        RECT rect = dialogUnitsToPixels(item.x, item.y, item.cx, item.cy, points);
        LPCWSTR title = item.title.isOrdinal ? u"" : item.title.text.c_str();
        LPVOID creationData = item.creationData.empty() ? nullptr : const_cast<BYTE*>(item.creationData.data());
        HWND control = CreateWindowExW(item.exStyle, className, title, (item.style | WS_CHILD) & ~WS_POPUP,
                                       rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, dialog,
                                       reinterpret_cast<HMENU>(uintptr_t(item.id)), instance, creationData);
        if (!control)
            return false;
        // A static whose title is a resource ordinal shows that icon or bitmap.
        bool isStatic = item.windowClass.isOrdinal && item.windowClass.ordinal == dialogClassStatic;
        if (isStatic && item.title.isOrdinal) {
            LPCWSTR resource = MAKEINTRESOURCEW(item.title.ordinal);
            if ((item.style & SS_TYPEMASK) == SS_ICON) {
                if (HICON icon = LoadIconW(instance, resource))
                    SendMessageW(control, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
            } else if ((item.style & SS_TYPEMASK) == SS_BITMAP) {
                if (HBITMAP bitmap = LoadBitmapW(instance, resource))
                    SendMessageW(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
            }
        }
    }
    return true;
}

// A window that no longer exists counts as done, so the modal loop also ends when the dialog was
// destroyed without EndDialog.
bool dialogDone(HWND dialog)
{
    lockedWindow window(dialog);
    return !window || window->dialogEnded;
}

// Climbs from the window through its parents; the dialog itself counts as inside.
bool inDialog(HWND dialog, HWND window)
{
    std::lock_guard<std::mutex> guard(windowLock);
    for (windowRef at = findWindowLocked(window); at; at = findWindowLocked(at->parent))
        if (at->handle == dialog)
            return true;
    return false;
}

// Return and Escape in a dialog are its OK and Cancel.
bool dialogKey(HWND dialog, const MSG& message)
{
    if (message.message != WM_KEYDOWN || (message.wParam != VK_RETURN && message.wParam != VK_ESCAPE))
        return false;
    // Keys meant for windows outside this dialog go on to normal dispatch.
    if (!inDialog(dialog, message.hwnd))
        return false;
    WORD command = message.wParam == VK_RETURN ? IDOK : IDCANCEL;
    // Sent whether or not the dialog has such a button. The true return makes the loop skip
    // dispatching, so the focused control does not see the key.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0);
    return true;
}

// A caller may pass a child window as owner; climbing to the top makes the modal loop disable the
// whole top-level window. Null or unknown handles give null, meaning no owner.
HWND rootOwner(HWND window)
{
    std::lock_guard<std::mutex> guard(windowLock);
    windowRef at = findWindowLocked(window);
    while (at && at->parent)
        at = findWindowLocked(at->parent);
    return at ? at->handle : nullptr;
}

} // namespace

const systemClass dialogClass{u"dialog", &dialogWindowProc, nullptr};

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner, DLGPROC dialogProc,
                                LPARAM initParam)
{
    dialogSpec spec;
    if (!parseDialogTemplate(dialogTemplate, dialogTemplateMaxSize, &spec))
        return -1;
    registerSystemClassesOnce();
    owner = rootOwner(owner);
    dialogCreation creation{dialogProc, spec.hasFont && spec.pointSize ? int(spec.pointSize) : 8,
                            spec.hasFont ? spec.typeface : wideString(u"System")};
    RECT rect = dialogUnitsToPixels(spec.x, spec.y, spec.cx, spec.cy, creation.points);
    rect = rectOffset(rect, 0, screenTitleStripHeight);
    // The dialog is made hidden, gets its controls, then WM_INITDIALOG, and
    // is shown (a modal dialog is shown whatever its template's style).
    HWND dialog =
        CreateWindowExW(spec.exStyle, dialogClass.name, spec.title.isOrdinal ? u"" : spec.title.text.c_str(),
                        (spec.style & ~(WS_VISIBLE | WS_CHILD)) | WS_POPUP, rect.left, rect.top,
                        rect.right - rect.left, rect.bottom - rect.top, owner, nullptr, instance, &creation);
    if (!dialog)
        return -1;
    if (!createControls(dialog, instance, spec, creation.points)) {
        DestroyWindow(dialog);
        return -1;
    }
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled)
        EnableWindow(owner, FALSE);
    HWND firstControl = nullptr;
    {
        std::lock_guard<std::mutex> guard(windowLock);
        if (windowRef window = findWindowLocked(dialog); window && !window->children.empty())
            firstControl = window->children.front();
    }
    SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstControl), initParam);
    if (!dialogDone(dialog))
        ShowWindow(dialog, SW_SHOW);

    MSG message{};
    while (!dialogDone(dialog)) {
        if (!GetMessageW(&message, nullptr, 0, 0)) {
            PostQuitMessage(int(message.wParam)); // for the loop that runs this one
            break;
        }
        if (dialogKey(dialog, message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    INT_PTR result = 0;
    {
        std::lock_guard<std::mutex> guard(windowLock);
        if (windowRef window = findWindowLocked(dialog))
            result = window->dialogResult;
    }
    if (ownerWasEnabled)
        EnableWindow(owner, TRUE);
    DestroyWindow(dialog);
    return result;
}

// Only marks the dialog as ended; the modal loop destroys it later, so the dialog procedure may go
// on using its window after this call.
BOOL EndDialog(HWND dialog, INT_PTR result)
{
    {
        lockedWindow window(dialog);
        if (!window || !window->isDialog)
            return FALSE;
        window->dialogEnded = true;
        window->dialogResult = result;
    }
    // Without a message the loop could stay waiting in GetMessageW and not notice the mark.
    PostMessageW(dialog, WM_NULL, 0, 0); // wakes the modal loop
    return TRUE;
}

HWND GetDlgItem(HWND dialog, int id)
{
    lockedWindow window(dialog);
    if (!window)
        return nullptr;
    // Looks at direct children only and returns the first match when ids repeat. The id is cut to
    // 16 bits, so -1 finds a control with id 65535.
    for (HWND child : window->children)
        if (windowRef control = findWindowLocked(child); control && control->id == WORD(id))
            return child;
    return nullptr;
}

int GetDlgCtrlID(HWND control)
{
    windowRef window = findWindow(control);
    return window && window->parent ? window->id : 0;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text)
{
    HWND control = GetDlgItem(dialog, id);
    return control ? SetWindowTextW(control, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int bufferLength)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control) {
        // Empties the buffer so that the caller does not read old contents as the control's text.
        if (buffer && bufferLength > 0)
            buffer[0] = 0;
        return 0;
    }
    return UINT(GetWindowTextW(control, buffer, bufferLength));
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND control = GetDlgItem(dialog, id);
    // The 0 for a missing control looks the same as a control's own answer of 0.
    return control ? SendMessageW(control, message, wParam, lParam) : 0;
}

// Converts in place at the dialog's own font size: {0, 0, 4, 8} at 8 points becomes {0, 0, 12,
// 24}. For a window that is not a dialog it fails and leaves the rectangle as it was.
BOOL MapDialogRect(HWND dialog, RECT* rect)
{
    int points;
    {
        lockedWindow window(dialog);
        if (!window || !window->isDialog || !rect)
            return FALSE;
        points = window->fontPoints;
    }
    *rect = mapDialogUnits(*rect, points);
    return TRUE;
}
