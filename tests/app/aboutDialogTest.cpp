// The About dialog in the running program: its controls at the rectangles
// of the portrait template 105 or the landscape template 106 as the screen
// turns, each unnamed licence line at its own place with its own text, and
// the dialog's end results for OK, Done and a close request.
#include <gtest/gtest.h>

#include <future>

#include "app/program/dialogLayout.h"
#include "app/program/pellandorShell.h"
#include "app/program/shellRun.h"
#include "platform/headless/headlessBackend.h"
#include "platform/resources/resourceBytes.h"
#include "platform/text/text.h"
#include "platform/window/screen/screen.h"
#include "platform/window/windowSystem.h"
#include "tests/app/shellHarness.h"
#include "tests/support/dialogTemplateReader.h"

namespace {

// The template as the resource holds it, read independently of the shell.
dialogTemplateFields programTemplate(int id)
{
    HINSTANCE module = programResourceModule();
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG);
    dialogTemplateFields fields;
    resourceBytes bytes{static_cast<const uint8_t*>(LockResource(LoadResource(module, found))),
                        SizeofResource(module, found)};
    EXPECT_EQ(readDialogTemplate(bytes, &fields), templateRead::whole);
    return fields;
}

std::u16string textOf(HWND control)
{
    WCHAR buffer[300] = {};
    GetWindowTextW(control, buffer, 300);
    return buffer;
}

// Every control of the dialog sits at its item's rectangle mapped to
// pixels, with the item's text; the three unnamed items each have one of the
// unnamed controls, in order.
void expectLaidOutFrom(HWND dialog, int templateId)
{
    SCOPED_TRACE(testing::Message() << "template " << templateId);
    dialogTemplateFields fields = programTemplate(templateId);
    ASSERT_EQ(fields.items.size(), 6u);
    std::vector<HWND> unnamed = dialogControlsWithId(dialog, 0xFFFF);
    ASSERT_EQ(unnamed.size(), 3u);
    size_t nextUnnamed = 0;
    for (const dialogItemFields& item : fields.items) {
        HWND control = item.id == 0xFFFF ? unnamed[nextUnnamed++] : GetDlgItem(dialog, item.id);
        ASSERT_NE(control, nullptr) << "id " << item.id;
        RECT expected{item.x, item.y, item.x + item.width, item.y + item.height};
        ASSERT_TRUE(MapDialogRect(dialog, &expected));
        RECT actual = childRect(control);
        EXPECT_EQ(actual.left, expected.left) << "id " << item.id << " at " << item.offset;
        EXPECT_EQ(actual.top, expected.top) << "id " << item.id << " at " << item.offset;
        EXPECT_EQ(actual.right, expected.right) << "id " << item.id << " at " << item.offset;
        EXPECT_EQ(actual.bottom, expected.bottom) << "id " << item.id << " at " << item.offset;
        if (!item.title.isOrdinal) {
            EXPECT_EQ(textOf(control), item.title.text) << "id " << item.id;
        }
    }
    // The three lines are told apart by their texts.
    EXPECT_NE(textOf(unnamed[0]), textOf(unnamed[1]));
    EXPECT_NE(textOf(unnamed[1]), textOf(unnamed[2]));
}

TEST(aboutDialogTest, controlsFollowTheScreensOrientation)
{
    testDataRoot data(true);
    runningShell shell;
    shell.control('A');
    HWND dialog = GetActiveWindow();
    ASSERT_EQ(textOf(dialog), u"About PellandorPPC");
    ASSERT_LT(screenWidth(), screenHeight());
    expectLaidOutFrom(dialog, IDD_ABOUT);

    HICON icon = reinterpret_cast<HICON>(SendDlgItemMessageW(dialog, IDC_ABOUT_ICON, STM_GETIMAGE, IMAGE_ICON, 0));
    EXPECT_NE(icon, nullptr);

    headlessRotate();
    shell.settle();
    ASSERT_GT(screenWidth(), screenHeight());
    expectLaidOutFrom(dialog, IDD_ABOUT_WIDE);
    // The icon was loaded again, the old one given back.
    HICON turned =
        reinterpret_cast<HICON>(SendDlgItemMessageW(dialog, IDC_ABOUT_ICON, STM_GETIMAGE, IMAGE_ICON, 0));
    EXPECT_NE(turned, nullptr);
    iconImage image;
    EXPECT_TRUE(getIconImage(turned, &image));

    headlessRotate();
    shell.settle();
    expectLaidOutFrom(dialog, IDD_ABOUT);

    ASSERT_TRUE(shell.clickLabel(u"OK"));
    EXPECT_FALSE(IsWindow(dialog));
    shell.control('Q');
    EXPECT_EQ(shell.waitForExit(), 0);
}

// The pixel size a text control was drawn at: its text drawn again, black
// on white and wrapped as statics are, at each size from the dialog font's
// down to half of it, the one whose pixels are the screen's; 0 when none.
int32_t drawnTextPixels(HWND control)
{
    RECT client{};
    GetClientRect(control, &client);
    POINT origin{0, 0};
    ClientToScreen(control, &origin);
    const screenSnapshot screen = captureScreen();
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, client.right, client.bottom);
    HGDIOBJ saved = SelectObject(dc, bitmap);
    std::vector<uint32_t> drawn(size_t(client.right) * size_t(client.bottom));
    const int32_t full = textPixelsForPoints(8);
    int32_t found = 0;
    for (int32_t size = full; size >= full / 2 && found == 0; --size) {
        labelStyle style;
        style.wrap = true;
        style.pixelSize = size;
        drawLabel(dc, client, RGB(255, 255, 255), RGB(0, 0, 0), textOf(control), style);
        GetBitmapBits(bitmap, LONG(drawn.size() * 4), drawn.data());
        bool same = true;
        for (int32_t y = 0; same && y < client.bottom; ++y)
            for (int32_t x = 0; same && x < client.right; ++x)
                same =
                    drawn[size_t(y) * size_t(client.right) + size_t(x)] == screen.at(origin.x + x, origin.y + y);
        if (same)
            found = size;
    }
    SelectObject(dc, saved);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return found;
}

// The square of pixels an icon control was given.
int32_t iconArea(HWND control)
{
    RECT client{};
    GetClientRect(control, &client);
    return std::min(client.right, client.bottom);
}

// In both orientations every text of the dialog is drawn at one size, so
// the name and version is never smaller than the notice beneath it, and
// the icon is the largest image of the program's icon that fits its area.
TEST(aboutDialogTest, allTextsShareOneSizeAndTheIconFillsItsArea)
{
    testDataRoot data(true);
    runningShell shell;
    shell.control('A');
    HWND dialog = GetActiveWindow();
    ASSERT_EQ(textOf(dialog), u"About PellandorPPC");
    for (const char* orientation : {"portrait", "landscape"}) {
        SCOPED_TRACE(orientation);
        std::vector<HWND> texts = {GetDlgItem(dialog, IDC_ABOUT_VERSION), GetDlgItem(dialog, IDC_ABOUT_NOTICE)};
        for (HWND line : dialogControlsWithId(dialog, 0xFFFF))
            texts.push_back(line);
        const int32_t versionSize = drawnTextPixels(texts[0]);
        EXPECT_GT(versionSize, 0);
        for (HWND text : texts) {
            const std::u16string words = textOf(text);
            EXPECT_EQ(drawnTextPixels(text), versionSize) << std::string(words.begin(), words.end());
        }

        HWND iconControl = GetDlgItem(dialog, IDC_ABOUT_ICON);
        HICON icon = reinterpret_cast<HICON>(SendMessageW(iconControl, STM_GETIMAGE, IMAGE_ICON, 0));
        iconImage image;
        ASSERT_TRUE(getIconImage(icon, &image));
        const int32_t area = iconArea(iconControl);
        EXPECT_LE(image.width, area);
        // The program's icon has 16, 32 and 48 pixel images.
        EXPECT_EQ(image.width, area >= 48 ? 48 : area >= 32 ? 32 : 16) << "area " << area;

        headlessRotate();
        shell.settle();
    }
    ASSERT_TRUE(shell.clickLabel(u"OK"));
    shell.control('Q');
    EXPECT_EQ(shell.waitForExit(), 0);
}

// The main window's own layout follows the turn as well: it still ends
// where the menu bar begins.
TEST(aboutDialogTest, theMainWindowStillEndsAtTheMenuBarAfterATurn)
{
    testDataRoot data(true);
    runningShell shell;
    headlessRotate();
    shell.settle();
    RECT window{}, bar{};
    GetWindowRect(mainWindow, &window);
    GetWindowRect(menuBarWindow, &bar);
    EXPECT_EQ(window.right - window.left, screenWidth());
    EXPECT_EQ(window.bottom, bar.top);
    headlessRotate();
    shell.settle();
}

// The dialog procedure ends the dialog with 1 for OK or Done and with 16
// (WM_CLOSE) for a close request. The dialog runs modally on this thread's
// screen; a helper thread answers it once it is up.
TEST(aboutDialogTest, endResults)
{
    ASSERT_TRUE(startScreen("headless"));
    appInstance = programResourceModule();
    HRSRC found = FindResourceW(appInstance, MAKEINTRESOURCEW(IDD_ABOUT), RT_DIALOG);
    auto aboutTemplate = static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(appInstance, found)));

    enum class answer { closeRequest, doneButton, okCommand };
    struct endCase {
        answer how;
        INT_PTR expected;
    };
    for (endCase c : {endCase{answer::closeRequest, WM_CLOSE}, endCase{answer::doneButton, 1},
                      endCase{answer::okCommand, 1}}) {
        std::future<void> answering = std::async(std::launch::async, [&] {
            ASSERT_TRUE(headlessWaitIdle());
            HWND dialog = GetActiveWindow();
            ASSERT_EQ(textOf(dialog), u"About PellandorPPC");
            switch (c.how) {
            case answer::closeRequest:
                PostMessageW(dialog, WM_CLOSE, 0, 0);
                break;
            case answer::okCommand:
                PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
                break;
            case answer::doneButton:
                for (const screenLabel& label : screenLabels()) {
                    if (label.text == u"OK") {
                        headlessClick((label.left + label.right) / 2, (label.top + label.bottom) / 2);
                        break;
                    }
                }
                break;
            }
        });
        EXPECT_EQ(DialogBoxIndirectParamW(appInstance, aboutTemplate, nullptr, aboutDialogProc, 0), c.expected);
        answering.get();
    }
    stopScreen();
    resetScreen();
}

} // namespace
