// GetWindow's walk of the window tree: a template dialog's controls in the
// order the template made them (controls sharing an id told apart by their
// place), siblings of top-level windows as they are raised, the topmost
// layer, owners, and the ends of every list.
#include <cstring>

#include "platform/window/controls/systemClasses.h"
#include "tests/window/windowResources.h"
#include "tests/window/windowTestSupport.h"

namespace {

using namespace windowFixtures;

// Adds nothing to screenTest. The second test compares whole sibling lists, so it relies on that
// fixture's clean start: a leftover top-level window would show up in them.
class windowOrderTest : public screenTest { };

// Follows one GetWindow relation until it gives null, with `from` itself as the first entry. A
// null start gives an empty list, and a start in the middle gives only the rest of the list in
// that direction.
std::vector<HWND> walk(HWND from, UINT step)
{
    std::vector<HWND> order;
    for (HWND window = from; window != nullptr; window = GetWindow(window, step))
        order.push_back(window);
    return order;
}

// The check for the dialog now running. The dialog procedure is a plain function and can capture
// nothing, so runInspectedDialog hands the check over here; there is room for one dialog at a
// time.
std::function<void(HWND)> inspect;

BOOL inspectingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    // By WM_INITDIALOG the controls all exist, so the whole list can be walked before the dialog
    // handles any input.
    if (message == WM_INITDIALOG) {
        // An ASSERT that fails inside the check returns from the check alone, so EndDialog below
        // still runs and the test cannot hang in the modal loop.
        inspect(dialog);
        EXPECT_EQ(reinterpret_cast<HWND>(wParam), GetWindow(dialog, GW_CHILD))
            << "the focus goes to the top control";
        EndDialog(dialog, 1);
        return TRUE;
    }
    return FALSE;
}

INT_PTR runInspectedDialog(const bytes& dialogBytes, HWND owner, std::function<void(HWND)> check)
{
    inspect = std::move(check);
    // Rounds up to whole 32-bit words: 13 bytes take (13 + 3) / 4 = 4 words, and the 3 spare bytes
    // stay zero. The byte vector itself promises no such alignment.
    std::vector<uint32_t> aligned((dialogBytes.size() + 3) / 4); // as a loaded resource is
    std::memcpy(aligned.data(), dialogBytes.data(), dialogBytes.size());
    // The call is modal and returns only after EndDialog, so `aligned` and whatever the check
    // captured by reference outlive the dialog.
    INT_PTR result = DialogBoxIndirectParamW(shellModule(), reinterpret_cast<const DLGTEMPLATE*>(aligned.data()),
                                             owner, &inspectingDialogProc, 0);
    // The check may hold references into the calling test's frame, so it must not stay behind
    // after the dialog.
    inspect = nullptr;
    return result;
}

templateItem labelItem(uint16_t id, std::u16string title)
{
    templateItem it;
    it.id = id;
    it.title = templateField::name(std::move(title));
    return it;
}

// Reads at most 31 characters and the terminating zero; longer text is cut. The zeroed buffer
// makes a window without text give an empty string.
std::u16string textOf(HWND window)
{
    WCHAR buffer[32] = {};
    GetWindowTextW(window, buffer, 32);
    return buffer;
}

TEST_F(windowOrderTest, templateControlsAreListedInCreationOrder)
{
    HWND owner = makeTestWindow(WS_POPUP | WS_VISIBLE, 0, 26, 240, 240);
    // Three of the five controls share the id 0xFFFF, so the id cannot tell them apart; the titles
    // show which one stands at each place.
    bytes dialog = dialogTemplate(templateHeader{},
                                  {labelItem(7, u"seven"), labelItem(0xFFFF, u"one"), labelItem(3, u"three"),
                                   labelItem(0xFFFF, u"two"), labelItem(0xFFFF, u"last")});
    INT_PTR result = runInspectedDialog(dialog, owner, [&](HWND box) {
        std::vector<HWND> down = walk(GetWindow(box, GW_CHILD), GW_HWNDNEXT);
        // Must stay an ASSERT: the lines below index down[0] to down[4].
        ASSERT_EQ(down.size(), 5u);
        // The ids are compared as int, so 0xFFFF has to come back as 65535 and not sign-extended
        // to -1.
        const int ids[] = {7, 0xFFFF, 3, 0xFFFF, 0xFFFF};
        const char16_t* texts[] = {u"seven", u"one", u"three", u"two", u"last"};
        for (size_t i = 0; i < down.size(); ++i) {
            EXPECT_EQ(GetDlgCtrlID(down[i]), ids[i]) << i;
            EXPECT_EQ(textOf(down[i]), texts[i]) << i;
        }
        // Of the three controls with this id the lookup gives the first in creation order, "one"
        // at place 1.
        EXPECT_EQ(GetDlgItem(box, 0xFFFF), down[1]);

        std::vector<HWND> up = walk(down.back(), GW_HWNDPREV);
        EXPECT_EQ(up, std::vector<HWND>(down.rbegin(), down.rend()));
        EXPECT_EQ(GetWindow(down[2], GW_HWNDFIRST), down.front());
        EXPECT_EQ(GetWindow(down[2], GW_HWNDLAST), down.back());
        EXPECT_EQ(GetWindow(down[2], GW_CHILD), nullptr);
        EXPECT_EQ(GetWindow(down[2], GW_OWNER), nullptr) << "children have a parent, not an owner";
        EXPECT_EQ(GetWindow(box, GW_OWNER), owner);
        EXPECT_EQ(GetWindow(box, 6), nullptr) << "unknown command";

        // A control taken out leaves its neighbours joined.
        DestroyWindow(down[2]);
        // `down` still holds the old handles, so the neighbours at places 1 and 3 can be asked for
        // each other, and the destroyed handle at place 2 for nothing.
        EXPECT_EQ(GetWindow(down[1], GW_HWNDNEXT), down[3]);
        EXPECT_EQ(GetWindow(down[3], GW_HWNDPREV), down[1]);
        EXPECT_EQ(GetWindow(down[2], GW_HWNDNEXT), nullptr) << "a window that is gone";
    });
    // The 1 is the value given to EndDialog; it shows that the dialog was really made and the
    // check above was reached.
    EXPECT_EQ(result, 1);
}

// Top-level windows: the newest on top, a raised one first again, the
// screen's own windows never listed, topmost windows above the rest.
TEST_F(windowOrderTest, topLevelWindowsFollowRaisingAndTheTopmostLayer)
{
    HWND first = makeTestWindow(WS_POPUP | WS_VISIBLE, 0, 26, 100, 100);
    HWND second = makeTestWindow(WS_POPUP | WS_VISIBLE, 20, 40, 100, 100);
    HWND third = makeTestWindow(WS_POPUP, 40, 60, 100, 100); // hidden windows are listed too
    EXPECT_EQ(walk(GetWindow(first, GW_HWNDFIRST), GW_HWNDNEXT), (std::vector<HWND>{third, second, first}));
    EXPECT_EQ(GetWindow(third, GW_HWNDLAST), first);
    EXPECT_EQ(GetWindow(first, GW_OWNER), nullptr);

    // The two flags make the call ignore the zero position and size, so only the order changes:
    // third, second, first becomes first, third, second.
    SetWindowPos(first, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(walk(GetWindow(second, GW_HWNDFIRST), GW_HWNDNEXT), (std::vector<HWND>{first, third, second}));

    HWND topmost =
        createSystemWindow(testWindowClass(), WS_POPUP, RECT{0, 200, 50, 250}, nullptr, false, true, nullptr);
    ASSERT_NE(topmost, nullptr);
    // `first` was raised just before, yet the topmost window heads the list, and the next step
    // down crosses into the ordinary windows.
    EXPECT_EQ(GetWindow(second, GW_HWNDFIRST), topmost);
    EXPECT_EQ(GetWindow(topmost, GW_HWNDNEXT), first);
    EXPECT_EQ(GetWindow(topmost, GW_HWNDLAST), topmost) << "the lowest of the topmost windows";
    // GW_HWNDLAST stays within the layer of the window it is asked about: from `topmost` it gives
    // `topmost` itself, from `first` it gives `second`, the lowest ordinary window.
    EXPECT_EQ(GetWindow(first, GW_HWNDLAST), second);
    DestroyWindow(topmost);
}

} // namespace
