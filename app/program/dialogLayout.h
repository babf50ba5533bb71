// Re-lays an open dialog from a dialog template resource: every control the
// template names is moved to the template's rectangle (dialog units mapped to
// the dialog's pixels) in one batch of deferred moves, and its text, image or
// selection is refreshed from the template on the way.
#pragma once

#include <vector>

#include "platform/platform.h"

// The id that the resource compiler gives every control declared without one.
constexpr WORD unnamedControlId = 0xFFFF;

// How a re-layout went: laidOut, or the first thing that went otherwise.
enum class dialogLayoutResult {
    laidOut,        // every control found, moved and refreshed
    noTemplate,     // no such template, or it cannot be loaded
    noHeader,       // the template is too short for its header: nothing moved
    templateCut,    // the template ends inside an item: the items before it were laid out
    controlMissing, // an item names a control the dialog lacks: the walk stopped there
    notADialog,     // dialog units cannot be mapped: the window is no dialog
    movesFailed,    // the batch of moves could not be made, queued or committed
    unnamedByOrder, // all laid out, but two or more items have the id 0xFFFF
};

// Re-lays the dialog from template `templateId`. Controls sharing the id
// 0xFFFF are told apart by their order: the n-th such item lays out the
// n-th such control in creation order, which the result says (unnamedByOrder).
dialogLayoutResult layoutDialogFromTemplate(HINSTANCE instance, HWND dialog, int templateId);

// Refreshes the control with the item's id from the item's class and title
// fields: a static's or button's text or its icon or bitmap, a list box's or
// combo box's selection. A class given by name is left alone.
void refreshDialogControl(HINSTANCE instance, HWND dialog, const DLGITEMTEMPLATE& item,
                          const dialogField& classField, const dialogField& titleField);

// The same for a control already found (the walker finds controls that
// share an id by their order, not by GetDlgItem).
void refreshControlWindow(HINSTANCE instance, HWND control, const DLGITEMTEMPLATE& item,
                          const dialogField& classField, const dialogField& titleField);

// Every control of the dialog with the id, in z-order: creation order for a
// dialog made from a template whose controls were not restacked.
std::vector<HWND> dialogControlsWithId(HWND dialog, WORD id);

// One batch of deferred moves. When a queueing fails the platform discards
// the batch with every move queued so far; the dead handle is dropped then,
// so nothing more is queued into it and nothing is left to commit.
struct deferredMoves {
    HDWP batch;
    explicit deferredMoves(int windowCount) : batch(BeginDeferWindowPos(windowCount)) { }
    virtual ~deferredMoves() = default;
    // Queues a move of `control` to `rect` without a change of z-order;
    // false when it failed or the batch is already gone.
    bool queue(HWND control, const RECT& rect);
    // Commits the queued moves together; false when the commit failed or no
    // batch is left.
    bool commit();
};
