// The shell on the headless screen: the menu bar built from its resources
// with its buttons and the Help popup, accelerators, full-screen dialogs
// with a Done button and an empty menu bar, and turning the screen.
#include "tests/window/windowResources.h"
#include "tests/window/windowTestSupport.h"

namespace {

using namespace windowFixtures;

// Drives the shell through simulated clicks, keys and screen turns, then checks the messages the
// main window recorded and the labels, pixels and rectangles on the screen. Most tests begin with
// makeMainWindow, which leaves a fitted window and bar and an empty log, so what commands()
// returns comes from the test's own input. Input takes effect only once messages are pumped, which
// clickLabel does itself and direct calls to headlessKey or headlessClick leave to the test. The
// dialog test instead relies on the dialog's own modal loop, and its procedure reports back
// through two variables at namespace scope.
class shellTest : public screenTest {
protected:
    HWND main = nullptr;
    HWND bar = nullptr;

    // A main window at the default place with its menu bar, fitted above it.
    void makeMainWindow()
    {
        main = makeTestWindow(WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
        SHMENUBARINFO info{};
        info.cbSize = SHMENUBARINFO_HANDHELD_SIZE;
        info.hwndParent = main;
        info.nToolBarId = menuBarId;
        info.hInstRes = shellModule();
        ASSERT_TRUE(SHCreateMenuBar(&info));
        bar = info.hwndMB;
        ASSERT_NE(bar, nullptr);
        RECT mainRect, barRect;
        GetWindowRect(main, &mainRect);
        GetWindowRect(bar, &barRect);
        // The default place reaches down to 640, where the bar sits, so the window gives up
        // exactly the bar's height and the two meet without overlapping.
        MoveWindow(main, mainRect.left, mainRect.top, mainRect.right - mainRect.left,
                   mainRect.bottom - mainRect.top - (barRect.bottom - barRect.top), FALSE);
        // Pumped before the log is cleared: the other way round, messages left from the set-up
        // would count in the test's results.
        pumpPending();
        testLog.clear();
    }
    // Gives the whole wParam of each WM_COMMAND the main window got, in order, so a high word set
    // by an accelerator shows up in comparisons. Nothing is removed from the log: results add up
    // until testLog.clear().
    std::vector<WPARAM> commands()
    {
        std::vector<WPARAM> found;
        std::lock_guard<std::mutex> guard(testLog.lock);
        for (const recordedWindowMessage& m : testLog.messages)
            if (m.message == WM_COMMAND && m.window == main)
                found.push_back(m.wParam);
        return found;
    }
};

void clickLabel(const std::u16string& text)
{
    clickMiddleOf(labelNamed(text));
    pumpPending();
}

TEST_F(shellTest, theMenuBarSitsAtTheBottomWithItsTwoButtons)
{
    makeMainWindow();
    RECT rect;
    GetWindowRect(bar, &rect);
    EXPECT_EQ(rect.top, 640 - screenMenuBarHeight);
    EXPECT_EQ(rect.bottom, 640);
    EXPECT_EQ(rect.right, 480);
    GetWindowRect(main, &rect);
    EXPECT_EQ(rect.bottom, 640 - screenMenuBarHeight);
    screenLabel ok = labelNamed(u"OK"), help = labelNamed(u"HELP");
    EXPECT_EQ(ok.left, 0);
    EXPECT_EQ(ok.right, help.left);
    EXPECT_EQ(help.right, 480);
    EXPECT_EQ(ok.top, 640 - screenMenuBarHeight);
    // Painted in the shell's blue, and the title strip shows the title.
    EXPECT_EQ(screenPixel(5, 640 - 5), 0x003399u);
    EXPECT_EQ(screenPixel(2, 2), 0x003399u);
    EXPECT_EQ(screenTitle(), "test");
}

TEST_F(shellTest, buttonsAndThePopupSendTheirCommands)
{
    makeMainWindow();
    clickLabel(u"OK");
    EXPECT_EQ(commands(), std::vector<WPARAM>{commandOk});

    // HELP only drops its popup, right above itself.
    clickLabel(u"HELP");
    // Still the one command from OK, as the log has not been cleared since; opening the popup
    // added none.
    EXPECT_EQ(commands().size(), 1u);
    screenLabel about = labelNamed(u"About");
    EXPECT_EQ(about.bottom, 640 - screenMenuBarHeight);
    EXPECT_EQ(about.right, 480);
    clickLabel(u"About");
    EXPECT_EQ(commands(), (std::vector<WPARAM>{commandOk, commandAbout}));
    EXPECT_FALSE(hasLabel(u"About"));

    // Escape, or a press anywhere outside it, closes the popup and chooses nothing.
    clickLabel(u"HELP");
    ASSERT_TRUE(hasLabel(u"About"));
    headlessKey(VK_ESCAPE);
    pumpPending();
    EXPECT_FALSE(hasLabel(u"About"));
    clickLabel(u"HELP");
    // Cleared with the popup already open, so the count below covers just the press at (100, 200).
    // That point lies on the main window, yet the press is used up by closing the popup.
    testLog.clear();
    headlessClick(100, 200);
    pumpPending();
    EXPECT_FALSE(hasLabel(u"About"));
    EXPECT_EQ(testLog.count(WM_LBUTTONDOWN), 0u);
    // The keyboard chooses too.
    clickLabel(u"HELP");
    headlessKey(VK_DOWN);
    headlessKey(VK_RETURN);
    pumpPending();
    // The log was last cleared before the press outside, so About chosen by Down and Return is the
    // sole entry.
    EXPECT_EQ(commands(), std::vector<WPARAM>{commandAbout});
}

TEST_F(shellTest, aMenuBarThatCannotBeBuiltIsNotMade)
{
    HWND window = makeTestWindow(WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
    struct barCase {
        const char* name;
        DWORD size;
        UINT id;
        HWND parent;
    } cases[] = {{"missing resource", SHMENUBARINFO_HANDHELD_SIZE, 999, window},
                 {"wrong size", 20, menuBarId, window},
                 {"no parent", SHMENUBARINFO_HANDHELD_SIZE, menuBarId, nullptr}};
    for (const barCase& c : cases) {
        SCOPED_TRACE(c.name);
        SHMENUBARINFO info{};
        info.cbSize = c.size;
        info.hwndParent = c.parent;
        info.nToolBarId = c.id;
        info.hInstRes = shellModule();
        // Filled with a real handle beforehand, so that finding nullptr afterwards proves the
        // failed call reset it.
        info.hwndMB = window;
        EXPECT_FALSE(SHCreateMenuBar(&info));
        // With a wrong size only the refusal is checked, not what becomes of hwndMB.
        if (c.size == SHMENUBARINFO_HANDHELD_SIZE) {
            EXPECT_EQ(info.hwndMB, nullptr);
        }
    }
    EXPECT_FALSE(hasLabel(u"OK"));
}

TEST_F(shellTest, acceleratorsTurnMatchingKeysIntoCommands)
{
    makeMainWindow();
    HACCEL table = LoadAcceleratorsW(shellModule(), MAKEINTRESOURCEW(acceleratorsId));
    ASSERT_NE(table, nullptr);
    struct keyCase {
        const char* name;
        uint32_t key;
        bool control, shift;
        // The full wParam expected: an accelerator puts 1 in the high word, so Ctrl+A gives
        // 0x10000 + commandAbout, while the menu bar's button gives the bare id.
        std::vector<WPARAM> commands;
    } cases[] = {
        {"Ctrl+A opens About", 'A', true, false, {MAKEWPARAM(commandAbout, 1)}},
        {"Ctrl+Q closes", 'Q', true, false, {MAKEWPARAM(commandOk, 1)}},
        {"A alone is nothing", 'A', false, false, {}},
        {"Ctrl+Shift+A is nothing", 'A', true, true, {}},
    };
    for (const keyCase& c : cases) {
        SCOPED_TRACE(c.name);
        testLog.clear();
        headlessKey(c.key, c.control, c.shift);
        MSG message;
        // A key the table matches has already been sent as WM_COMMAND, so it must not be
        // dispatched as well; everything else takes the usual path.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            if (!TranslateAcceleratorW(message.hwnd, table, &message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        EXPECT_EQ(commands(), c.commands);
    }
    DestroyAcceleratorTable(table);
}

// The full-screen dialog of the shell: sized between the title strip and
// its empty menu bar, an OK in the title strip, and WM_SIZE when the
// screen turns.
std::vector<std::pair<LONG, LONG>> dialogSizes;
// Kept outside the test, like dialogSizes, because a plain dialog procedure cannot capture locals;
// the test resets both before opening the dialog.
int settingChanges = 0;

// Runs the scenario as a chain: WM_INITDIALOG goes full screen and turns the screen, the resulting
// WM_SETTINGCHANGE clicks OK, and the WM_COMMAND from that click ends the dialog. Break one link
// and the modal call does not return.
BOOL fullScreenDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        SHINITDLGINFO info{SHIDIM_FLAGS, dialog,
                           SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN | SHIDIF_EMPTYMENU};
        EXPECT_TRUE(SHInitDialog(&info));
        RECT rect;
        GetWindowRect(dialog, &rect);
        EXPECT_EQ(rect.top, screenTitleStripHeight);
        EXPECT_EQ(rect.right, 480);
        EXPECT_EQ(rect.bottom, 640 - screenMenuBarHeight);
        // Turned only after the checks above, which hold for the portrait screen.
        headlessRotate();
        return TRUE;
    }
    case WM_SIZE:
        dialogSizes.emplace_back(LOWORD(uintptr_t(lParam)), HIWORD(uintptr_t(lParam)));
        return FALSE;
    case WM_SETTINGCHANGE: {
        ++settingChanges;
        EXPECT_EQ(wParam, WPARAM(SETTINGCHANGE_RESET));
        // The title strip's OK ends the dialog, in landscape too.
        EXPECT_EQ(screenTitle(), "Full screen");
        screenLabel ok = labelNamed(u"OK");
        // The main window's bar has an OK too, but that one ends where HELP begins; a right edge
        // at 632 of 640 identifies the title strip's.
        EXPECT_EQ(ok.right, 640 - 8);
        clickMiddleOf(ok);
        return TRUE;
    }
    case WM_COMMAND:
        // The 1 given to EndDialog is what DialogBoxIndirectParamW returns to the test.
        if (LOWORD(wParam) == IDOK)
            EndDialog(dialog, 1);
        return TRUE;
    default:
        return FALSE;
    }
}

TEST_F(shellTest, fullScreenDialogsFollowTheScreenAndEndByTheTitleStripOk)
{
    makeMainWindow();
    dialogSizes.clear();
    settingChanges = 0;
    templateHeader head;
    head.title = templateField::name(u"Full screen");
    head.cx = 156;
    head.cy = 157;
    bytes dialogBytes = dialogTemplate(head, {});
    // A dialog template must start on a 4-byte boundary, which a byte buffer does not promise. The
    // size is rounded up to whole words: 41 bytes take 11 words, the spare bytes staying zero.
    std::vector<uint32_t> aligned((dialogBytes.size() + 3) / 4);
    std::memcpy(aligned.data(), dialogBytes.data(), dialogBytes.size());
    INT_PTR result = DialogBoxIndirectParamW(shellModule(), reinterpret_cast<const DLGTEMPLATE*>(aligned.data()),
                                             main, &fullScreenDialogProc, 0);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(settingChanges, 1);
    // Made at its template's size, then full screen, then turned.
    ASSERT_EQ(dialogSizes.size(), 3u);
    // Each dialog unit comes out as 3 pixels here: 156 * 3 = 468 and 157 * 3 = 471.
    EXPECT_EQ(dialogSizes[0], (std::pair<LONG, LONG>{468, 471}));
    EXPECT_EQ(dialogSizes[1], (std::pair<LONG, LONG>{480, 640 - screenTitleStripHeight - screenMenuBarHeight}));
    EXPECT_EQ(dialogSizes[2], (std::pair<LONG, LONG>{640, 480 - screenTitleStripHeight - screenMenuBarHeight}));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    // The main window heard of the turn too, and its menu bar moved along.
    EXPECT_EQ(testLog.count(WM_SETTINGCHANGE), 1u);
    RECT rect;
    GetWindowRect(bar, &rect);
    EXPECT_EQ(rect.top, 480 - screenMenuBarHeight);
    EXPECT_EQ(rect.right, 640);
    EXPECT_EQ(GetForegroundWindow(), main);
}

TEST_F(shellTest, aWindowInTheWorkAreaFollowsTheTurnedScreen)
{
    makeMainWindow();
    // Hands the change to the shell helper, as an application's window procedure would, and marks
    // only this message as handled.
    testLog.onMessage = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool* handled) -> LRESULT {
        if (message == WM_SETTINGCHANGE) {
            SHACTIVATEINFO info{};
            info.cbSize = SHACTIVATEINFO_HANDHELD_SIZE;
            SHHandleWMSettingChange(window, wParam, lParam, &info);
            *handled = true;
        }
        return 0;
    };
    // Starting from 480 by 640, the first turn gives landscape and the second comes back, so the
    // window has to grow again as well as shrink in height.
    const struct {
        int32_t width, height;
    } turns[] = {{640, 480}, {480, 640}};
    for (const auto& turn : turns) {
        headlessRotate();
        pumpPending();
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), turn.width);
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), turn.height);
        RECT rect;
        GetWindowRect(main, &rect);
        EXPECT_EQ(rect.right, turn.width);
        EXPECT_EQ(rect.bottom, turn.height - screenMenuBarHeight);
        EXPECT_EQ(captureScreen().width, turn.width);
    }
}

} // namespace
