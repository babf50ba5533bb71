// The template walker and the per-control refresh of a dialog re-layout.
// The template is read first, by the window system's reader; the walk
// then finds, maps, queues and refreshes one control per item, in order,
// and commits every queued move together at the end.
#include "app/program/dialogLayout.h"

#include <algorithm>
#include <vector>

namespace {

// Static control type bits of an item's style.
constexpr DWORD iconTypeBits = SS_ICON;     // both low bits
constexpr DWORD bitmapTypeBits = SS_BITMAP; // bits 1 to 3

} // namespace

// A dialog's children are listed in z-order, which for a dialog made from a
// template is the order the template created its controls in; nothing here
// restacks them (the moves keep their z-order).
std::vector<HWND> dialogControlsWithId(HWND dialog, WORD id)
{
    std::vector<HWND> found;
    for (HWND control = GetWindow(dialog, GW_CHILD); control != nullptr;
         control = GetWindow(control, GW_HWNDNEXT)) {
        if (GetDlgCtrlID(control) == int(id)) {
            found.push_back(control);
        }
    }
    return found;
}

namespace {

// The item's fixed part as the template holds it, for the refresh.
DLGITEMTEMPLATE fixedPart(const dialogItemSpec& item)
{
    return DLGITEMTEMPLATE{item.style, item.exStyle, item.x, item.y, item.cx, item.cy, item.id};
}

} // namespace

bool deferredMoves::queue(HWND control, const RECT& rect)
{
    if (batch == nullptr) {
        return false;
    }
    batch = DeferWindowPos(batch, control, nullptr, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top, SWP_NOZORDER);
    return batch != nullptr;
}

bool deferredMoves::commit()
{
    if (batch == nullptr) {
        return false;
    }
    BOOL committed = EndDeferWindowPos(batch);
    batch = nullptr;
    return committed != FALSE;
}

namespace {

// Gives a static control the image `loaded` in place of its current one;
// the old image is destroyed only once the new one is in place.
template <typename handle, typename loader, typename destroyer>
void replaceControlImage(HWND control, WPARAM imageKind, loader load, destroyer destroy)
{
    handle old = reinterpret_cast<handle>(SendMessageW(control, STM_GETIMAGE, imageKind, 0));
    handle loaded = load();
    if (loaded == nullptr) {
        return;
    }
    SendMessageW(control, STM_SETIMAGE, imageKind, reinterpret_cast<LPARAM>(loaded));
    if (old != nullptr) {
        destroy(old);
    }
}

// The icon image for an area of `size` pixels square: the largest of the
// group's images that fits, or the smallest when none does.
HICON iconForArea(HINSTANCE instance, WORD icon, int32_t size)
{
    HICON best = nullptr;
    for (int32_t wanted = std::max(size, 1);; wanted = wanted > 1 ? wanted / 2 : 0) {
        HICON candidate = loadIconImage(instance, MAKEINTRESOURCEW(icon), wanted, 32);
        iconImage image{};
        if (candidate == nullptr || !getIconImage(candidate, &image)) {
            return best;
        }
        if (best != nullptr) {
            DestroyIcon(best);
        }
        best = candidate;
        if ((image.width <= size && image.height <= size) || wanted == 0) {
            return best;
        }
    }
}

// The square an item's image area asks for, in the dialog's pixels.
int32_t imageAreaSize(HWND control, const DLGITEMTEMPLATE& item)
{
    RECT area{item.x, item.y, item.x + item.cx, item.y + item.cy};
    if (!MapDialogRect(GetParent(control), &area)) {
        return 32;
    }
    return std::min(area.right - area.left, area.bottom - area.top);
}

void reselect(HWND control, UINT getMessage, UINT setMessage, LRESULT none)
{
    LRESULT selection = SendMessageW(control, getMessage, 0, 0);
    if (selection != none) {
        SendMessageW(control, setMessage, WPARAM(selection), 0);
    }
}

} // namespace

void refreshControlWindow(HINSTANCE instance, HWND control, const DLGITEMTEMPLATE& item,
                          const dialogField& classField, const dialogField& titleField)
{
    if (!classField.isOrdinal) {
        return;
    }
    switch (classField.ordinal) {
    case dialogClassButton:
    case dialogClassStatic:
        if (!titleField.isOrdinal) {
            SetWindowTextW(control, titleField.text.c_str());
        } else if ((item.style & iconTypeBits) == iconTypeBits) {
            WORD icon = titleField.ordinal;
            int32_t size = imageAreaSize(control, item);
            replaceControlImage<HICON>(
                control, IMAGE_ICON, [&] { return iconForArea(instance, icon, size); },
                [](HICON old) { DestroyIcon(old); });
        } else if ((item.style & bitmapTypeBits) == bitmapTypeBits) {
            WORD bitmap = titleField.ordinal;
            replaceControlImage<HBITMAP>(
                control, IMAGE_BITMAP, [&] { return LoadBitmapW(instance, MAKEINTRESOURCEW(bitmap)); },
                [](HBITMAP old) { DeleteObject(old); });
        }
        break;
    case dialogClassListBox:
        reselect(control, LB_GETCURSEL, LB_SETCURSEL, LB_ERR);
        break;
    case dialogClassComboBox:
        reselect(control, CB_GETCURSEL, CB_SETCURSEL, CB_ERR);
        break;
    default:
        break;
    }
}

void refreshDialogControl(HINSTANCE instance, HWND dialog, const DLGITEMTEMPLATE& item,
                          const dialogField& classField, const dialogField& titleField)
{
    refreshControlWindow(instance, GetDlgItem(dialog, item.id), item, classField, titleField);
}

dialogLayoutResult layoutDialogFromTemplate(HINSTANCE instance, HWND dialog, int templateId)
{
    HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(templateId), RT_DIALOG);
    HGLOBAL loaded = found != nullptr ? LoadResource(instance, found) : nullptr;
    if (loaded == nullptr) {
        return dialogLayoutResult::noTemplate;
    }
    // A template cut short still gives the items read in full before the cut.
    dialogSpec spec;
    parseDialogTemplate(LockResource(loaded), SizeofResource(instance, found), &spec);
    if (!spec.hasHeader) {
        return dialogLayoutResult::noHeader;
    }
    deferredMoves moves(spec.itemCount);
    if (moves.batch == nullptr) {
        return dialogLayoutResult::movesFailed;
    }

    // The first thing that went otherwise is the one reported.
    dialogLayoutResult result = spec.complete ? dialogLayoutResult::laidOut : dialogLayoutResult::templateCut;
    auto note = [&](dialogLayoutResult problem) {
        if (result == dialogLayoutResult::laidOut) {
            result = problem;
        }
    };
    std::vector<HWND> unnamedControls = dialogControlsWithId(dialog, unnamedControlId);
    size_t unnamedCount = 0;
    for (const dialogItemSpec& item : spec.items) {
        HWND control = nullptr;
        if (item.id == unnamedControlId) {
            control = unnamedCount < unnamedControls.size() ? unnamedControls[unnamedCount] : nullptr;
        } else {
            control = GetDlgItem(dialog, item.id);
        }
        if (control == nullptr) {
            note(dialogLayoutResult::controlMissing);
            break;
        }
        RECT rect{item.x, item.y, item.x + item.cx, item.y + item.cy};
        if (!MapDialogRect(dialog, &rect)) {
            note(dialogLayoutResult::notADialog);
            break;
        }
        if (!moves.queue(control, rect)) {
            // The batch is gone with every move queued so far; the later
            // items would have nothing to be queued into.
            note(dialogLayoutResult::movesFailed);
            break;
        }
        if (item.id == unnamedControlId) {
            refreshControlWindow(instance, control, fixedPart(item), item.windowClass, item.title);
            ++unnamedCount;
        } else {
            refreshDialogControl(instance, dialog, fixedPart(item), item.windowClass, item.title);
        }
    }

    if (!moves.commit()) {
        note(dialogLayoutResult::movesFailed);
    }
    if (unnamedCount >= 2) {
        note(dialogLayoutResult::unnamedByOrder);
    }
    return result;
}
