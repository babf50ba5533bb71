// Dialogs from hand-built templates: the template reader's field forms,
// controls made from the items (ordinal and named classes, titles as text
// or resource ordinals, creation data), dialog units, the control calls,
// and how a modal dialog ends.
#include <thread>

#include "platform/window/controls/dialogTemplate.h"
#include "tests/window/windowResources.h"
#include "tests/window/windowTestSupport.h"

namespace {

using namespace windowFixtures;

// Adds nothing to the screen fixture; it only groups the tests that open real dialogs. The
// template reader tests below use plain TEST because they only parse bytes and need no window.
class dialogTest : public screenTest { };

// The dialog procedure of the tests: runs `onInit` at WM_INITDIALOG and
// ends with 1 on IDOK, 2 on IDCANCEL.
std::function<void(HWND)> onInit;
// What testDialogProc has received since the last runDialog began. It is kept after the dialog
// ends, so a test can still ask whether WM_INITDIALOG ever arrived.
std::vector<UINT> dialogMessages;

// TRUE means the message was dealt with here, FALSE leaves it to the dialog's default handling.
// WM_CLOSE is deliberately not answered, so the test that posts it depends on the default handling
// turning it into an IDCANCEL command, which then ends the dialog with 2.
BOOL testDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    dialogMessages.push_back(message);
    if (message == WM_INITDIALOG) {
        // The callback runs while the dialog is still being set up. It may call EndDialog itself,
        // and most tests do, so the dialog returns without waiting for input.
        if (onInit)
            onInit(dialog);
        return TRUE;
    }
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam) == IDOK ? 1 : 2);
        return TRUE;
    }
    return FALSE;
}

// Runs a modal dialog from template bytes and returns only once it has ended, with the value given
// to EndDialog, or -1 when no dialog could be made. The callback and the message log are globals
// shared with testDialogProc, so runs must follow one another and not nest. Something has to end
// the dialog: either `init` or a key or message that `init` sets off.
INT_PTR runDialog(const bytes& dialogBytes, std::function<void(HWND)> init, HWND owner = nullptr)
{
    onInit = std::move(init);
    dialogMessages.clear();
    // Kept 4-byte aligned, as a loaded resource is.
    std::vector<uint32_t> aligned((dialogBytes.size() + 3) / 4);
    // The word count is rounded up, so 10 bytes take 3 words and the 2 bytes left over stay zero.
    std::memcpy(aligned.data(), dialogBytes.data(), dialogBytes.size());
    // The call takes only a pointer and no length, so the end of the template has to follow from
    // its own item count and fields.
    INT_PTR result = DialogBoxIndirectParamW(shellModule(), reinterpret_cast<const DLGTEMPLATE*>(aligned.data()),
                                             owner, &testDialogProc, 0);
    // The callbacks capture locals of the calling test by reference. Dropping the callback here
    // keeps a later dialog from running one whose locals are gone.
    onInit = nullptr;
    return result;
}

// Position and size are in dialog units, not pixels. Class and style keep the defaults of
// templateItem, and callers overwrite them where they need another control. The icon items change
// only style and title, so they rely on the default class accepting SS_ICON.
templateItem textItem(uint16_t id, std::u16string title, int16_t x, int16_t y, int16_t cx, int16_t cy)
{
    templateItem it;
    it.id = id;
    it.title = templateField::name(std::move(title));
    it.x = x, it.y = y, it.cx = cx, it.cy = cy;
    return it;
}

// Gives a control's rectangle relative to the dialog's client area, the coordinates MapDialogRect
// results are in. With the client corner at (0, 40) on the screen, a control whose screen corner
// is (12, 64) comes out at (12, 24).
RECT childRect(HWND dialog, int id)
{
    RECT screen, origin{0, 0, 0, 0};
    GetWindowRect(GetDlgItem(dialog, id), &screen);
    POINT corner{0, 0};
    ClientToScreen(dialog, &corner);
    (void)origin;
    return rectOffset(screen, -corner.x, -corner.y);
}

// Compares edge by edge, so a failure shows which side is off; `what` tells the cases of a loop
// apart.
void expectRect(const RECT& actual, const RECT& expected, const char* what)
{
    EXPECT_EQ(actual.left, expected.left) << what;
    EXPECT_EQ(actual.top, expected.top) << what;
    EXPECT_EQ(actual.right, expected.right) << what;
    EXPECT_EQ(actual.bottom, expected.bottom) << what;
}

// Every field form moves the reader to the right place for the next item.
TEST(dialogTemplateReader, everyFieldFormLeadsToTheNextItem)
{
    for (const fieldFormCase& c : fieldFormCases()) {
        SCOPED_TRACE(c.name);
        std::vector<templateItem> items = {textItem(10, u"first", 1, 2, 3, 4),
                                           textItem(11, u"second", 5, 6, 7, 8)};
        // A class given as text has a variable length, so the third item is found only if this
        // string and the padding after it are stepped over correctly.
        items[1].windowClass = templateField::name(u"Button");
        templateItem icon;
        icon.id = 12;
        icon.style = WS_CHILD | SS_ICON;
        icon.title = templateField::number(iconId);
        items.push_back(icon);
        // Each item gets the creation data, not just the last, so a length read wrongly misplaces
        // an item that is checked below.
        for (templateItem& it : items)
            if (c.creationLength)
                it.creation = creationData(c.creationLength);
        bytes data = dialogTemplate(c.header, items);
        dialogSpec spec;
        ASSERT_TRUE(parseDialogTemplate(data.data(), data.size(), &spec));
        EXPECT_EQ(spec.hasFont, (c.header.style & DS_SETFONT) != 0);
        ASSERT_EQ(spec.items.size(), 3u);
        EXPECT_EQ(spec.items[0].id, 10);
        EXPECT_EQ(spec.items[0].title.text, u"first");
        EXPECT_EQ(spec.items[1].windowClass.text, u"Button");
        EXPECT_EQ(spec.items[1].x, 5);
        EXPECT_TRUE(spec.items[2].title.isOrdinal);
        EXPECT_EQ(spec.items[2].title.ordinal, iconId);
        // The stored length counts its own 2-byte word: a length of 6 leaves 4 bytes of data, and
        // 0 means there is none.
        EXPECT_EQ(spec.items[2].creationData.size(), c.creationLength ? c.creationLength - 2u : 0u);
        // Cut anywhere, the template is refused rather than read past its end.
        EXPECT_FALSE(parseDialogTemplate(data.data(), data.size() - 1, &spec));
    }
}

// A cut template keeps the items read in full before the cut, for the
// re-layout of an open dialog; a typeface is a field like the others, so
// one beginning with 0xFFFF is an ordinal of 4 bytes.
TEST(dialogTemplateReader, aCutTemplateKeepsTheItemsReadInFull)
{
    templateHeader head;
    std::vector<templateItem> items = {textItem(10, u"first", 1, 2, 3, 4), textItem(11, u"second", 5, 6, 7, 8)};
    bytes whole = dialogTemplate(head, items);
    // Header and first item alone; its size marks where the first item ends in `whole`. Items
    // start on 4-byte boundaries, so 4 bytes further on is past any padding and within the second
    // item's fixed part.
    bytes first = dialogTemplate(head, {items[0]});
    dialogSpec spec;
    ASSERT_TRUE(parseDialogTemplate(whole.data(), whole.size(), &spec));
    EXPECT_TRUE(spec.complete);
    EXPECT_EQ(spec.itemCount, 2);

    // `size` is how many bytes the reader is given. The item count sits in bytes 8 and 9 of the
    // 18-byte fixed part, so even the cut at 17 bytes still has it.
    struct cutCase {
        const char* name;
        size_t size;
        bool hasHeader;
        size_t items;
    } cases[] = {
        {"inside the header's fixed part", sizeof(DLGTEMPLATE) - 1, false, 0},
        {"right after the header's fixed part", sizeof(DLGTEMPLATE), true, 0},
        {"inside the second item", first.size() + 4, true, 1},
        {"one byte short", whole.size() - 1, true, 1},
    };
    for (const cutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The same spec is used again for each cut, so the reader has to clear what an earlier
        // parse left: the first case expects no items although the whole template has just filled
        // in two.
        EXPECT_FALSE(parseDialogTemplate(whole.data(), c.size, &spec));
        EXPECT_FALSE(spec.complete);
        EXPECT_EQ(spec.hasHeader, c.hasHeader);
        EXPECT_EQ(spec.itemCount, 2); // read before the fixed part ends
        ASSERT_EQ(spec.items.size(), c.items);
        if (c.items) {
            EXPECT_EQ(spec.items[0].title.text, u"first");
        }
    }

    templateHeader ordinalFace;
    ordinalFace.typeface.assign(1, char16_t(0xFFFF)); // with its terminator: 0xFFFF, then ordinal 0
    bytes data = dialogTemplate(ordinalFace, items);
    ASSERT_TRUE(parseDialogTemplate(data.data(), data.size(), &spec));
    EXPECT_TRUE(spec.hasFont);
    // An ordinal typeface gives no name. That both items still read correctly shows that exactly
    // its 4 bytes were stepped over.
    EXPECT_EQ(spec.typeface, u"");
    ASSERT_EQ(spec.items.size(), 2u);
    EXPECT_EQ(spec.items[1].id, 11);
    EXPECT_EQ(spec.items[1].title.text, u"second");
}

TEST_F(dialogTest, controlsAreMadeFromTheItems)
{
    templateHeader head;
    head.style = WS_POPUP | WS_CAPTION; // no DS_SETFONT: the system font
    templateItem text = textItem(201, u"hello", 4, 8, 40, 16);
    templateItem named = textItem(202, u"Press", 10, 30, 30, 12);
    named.windowClass = templateField::name(u"Button");
    templateItem list = textItem(203, u"", 4, 50, 40, 30);
    list.windowClass = templateField::number(dialogClassListBox);
    templateItem combo = textItem(204, u"", 50, 50, 40, 12);
    combo.windowClass = templateField::number(dialogClassComboBox);
    templateItem icon = textItem(205, u"", 60, 4, 21, 20);
    icon.style = WS_CHILD | WS_VISIBLE | SS_ICON;
    icon.title = templateField::number(iconId);
    templateItem custom = textItem(206, u"own", 60, 30, 10, 10);
    // Using the test window class sends this control's messages through testLog, which is how its
    // WM_CREATE can be watched.
    custom.windowClass = templateField::name(testWindowClass());
    custom.creation = creationData(6);

    std::vector<uint8_t> seenCreation;
    // Copies the creation data during WM_CREATE rather than keeping the pointer. The null check
    // passes over windows of this class made without such data. Four sixes are expected after the
    // run, so the pointer must lie past the length word, whose high byte would show up as a zero.
    testLog.onMessage = [&](HWND, UINT message, WPARAM, LPARAM lParam, bool*) -> LRESULT {
        if (message == WM_CREATE) {
            auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            if (create->lpCreateParams) {
                auto* bytesIn = static_cast<const uint8_t*>(create->lpCreateParams);
                seenCreation.assign(bytesIn, bytesIn + 4);
            }
        }
        return 0;
    };
    INT_PTR result = runDialog(dialogTemplate(head, {text, named, list, combo, icon, custom}), [&](HWND dialog) {
        const templateItem* all[] = {&text, &named, &list, &combo, &icon, &custom};
        for (const templateItem* it : all) {
            // The template holds a size but RECT holds edges, so {4, 8} with size 40 x 16 becomes
            // {4, 8, 44, 24}. The expected pixels come from MapDialogRect because this dialog uses
            // the system font; fixed numbers are checked in dialogUnitsFollowTheDialogFont.
            RECT expected{it->x, it->y, it->x + it->cx, it->y + it->cy};
            ASSERT_TRUE(MapDialogRect(dialog, &expected));
            expectRect(childRect(dialog, it->id), expected, "control rectangle");
        }
        WCHAR buffer[32];
        EXPECT_EQ(GetDlgItemTextW(dialog, 201, buffer, 32), 5u);
        EXPECT_EQ(std::u16string(buffer), u"hello");
        EXPECT_EQ(GetDlgItemTextW(dialog, 202, buffer, 32), 5u);
        // The control answers only for the kind of image it holds: asked for a bitmap, the icon
        // control gives 0.
        EXPECT_NE(SendDlgItemMessageW(dialog, 205, STM_GETIMAGE, IMAGE_ICON, 0), 0);
        EXPECT_EQ(SendDlgItemMessageW(dialog, 205, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
        EXPECT_EQ(GetDlgItem(dialog, 999), nullptr);
        EXPECT_EQ(GetDlgCtrlID(GetDlgItem(dialog, 204)), 204);
        // 7 differs from the 1 and 2 of testDialogProc, so the result can only have come from this
        // call.
        EndDialog(dialog, 7);
    });
    EXPECT_EQ(result, 7);
    EXPECT_EQ(seenCreation, (std::vector<uint8_t>{6, 6, 6, 6}));
    ASSERT_FALSE(dialogMessages.empty());
    EXPECT_NE(std::find(dialogMessages.begin(), dialogMessages.end(), UINT(WM_INITDIALOG)), dialogMessages.end());
}

// A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
// height. At 8 points, 40 units across are 40 * 12 / 4 = 120 pixels and 16 down are 16 * 24 / 8 =
// 48. At 12 points the base is 18 x 36, which gives 180 and 72.
TEST_F(dialogTest, dialogUnitsFollowTheDialogFont)
{
    templateHeader eight;
    templateHeader twelve;
    twelve.points = 12;
    struct unitCase {
        const char* name;
        templateHeader head;
        RECT units, pixels;
    } cases[] = {
        {"8 points: 12 x 24 base units", eight, {4, 8, 40, 16}, {12, 24, 120, 48}},
        {"the About dialog's size fits the portrait screen", eight, {0, 0, 156, 157}, {0, 0, 468, 471}},
        {"the landscape one fits the landscape screen", eight, {0, 0, 210, 129}, {0, 0, 630, 387}},
        {"12 points scale with the size", twelve, {4, 8, 40, 16}, {18, 36, 180, 72}},
    };
    for (const unitCase& c : cases) {
        SCOPED_TRACE(c.name);
        runDialog(dialogTemplate(c.head, {}), [&](HWND dialog) {
            RECT r = c.units;
            EXPECT_TRUE(MapDialogRect(dialog, &r));
            expectRect(r, c.pixels, c.name);
            EndDialog(dialog, 0);
        });
    }
    // A window that is not a dialog has no dialog units, so the mapping is refused, as it is for a
    // null handle.
    HWND plain = makeTestWindow(0, 0, 0, 10, 10);
    RECT r{1, 1, 1, 1};
    EXPECT_FALSE(MapDialogRect(plain, &r));
    EXPECT_FALSE(MapDialogRect(nullptr, &r));
}

TEST_F(dialogTest, listAndComboSelectionsAndTexts)
{
    templateItem list = textItem(10, u"", 4, 4, 60, 40);
    list.windowClass = templateField::number(dialogClassListBox);
    templateItem combo = textItem(11, u"", 4, 50, 60, 12);
    combo.windowClass = templateField::number(dialogClassComboBox);
    templateItem label = textItem(12, u"before", 4, 70, 60, 10);
    runDialog(dialogTemplate(templateHeader{}, {list, combo, label}), [&](HWND dialog) {
        // List box and combo box use different message numbers for the same operations; the table
        // lets one sequence of steps check both.
        struct selectionCase {
            int id;
            UINT add, set, get, count;
            LRESULT error;
        } cases[] = {{10, LB_ADDSTRING, LB_SETCURSEL, LB_GETCURSEL, LB_GETCOUNT, LB_ERR},
                     {11, CB_ADDSTRING, CB_SETCURSEL, CB_GETCURSEL, CB_GETCOUNT, CB_ERR}};
        for (const selectionCase& c : cases) {
            SCOPED_TRACE(c.id);
            EXPECT_EQ(SendDlgItemMessageW(dialog, c.id, c.get, 0, 0), c.error); // none selected at first
            for (const char16_t* text : {u"zero", u"one", u"two"})
                SendDlgItemMessageW(dialog, c.id, c.add, 0, reinterpret_cast<LPARAM>(text));
            EXPECT_EQ(SendDlgItemMessageW(dialog, c.id, c.count, 0, 0), 3);
            EXPECT_EQ(SendDlgItemMessageW(dialog, c.id, c.set, 1, 0), 1);
            EXPECT_EQ(SendDlgItemMessageW(dialog, c.id, c.get, 0, 0), 1);
            // An index past the end does more than fail: it also clears the selection made just
            // before, so the next query reports none instead of 1.
            EXPECT_EQ(SendDlgItemMessageW(dialog, c.id, c.set, 5, 0), c.error);
            EXPECT_EQ(SendDlgItemMessageW(dialog, c.id, c.get, 0, 0), c.error);
            EXPECT_EQ(SendDlgItemMessageW(dialog, c.id, c.set, WPARAM(-1), 0), c.error);
            EXPECT_EQ(SendDlgItemMessageW(dialog, c.id, c.get, 0, 0), c.error);
        }
        // LB_GETTEXT is not told the buffer's size, so the buffer must be large enough for the
        // text and its terminator.
        WCHAR text[16];
        SendDlgItemMessageW(dialog, 10, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(text));
        EXPECT_EQ(std::u16string(text), u"two");
        EXPECT_TRUE(SetDlgItemTextW(dialog, 12, u"after"));
        GetDlgItemTextW(dialog, 12, text, 16);
        EXPECT_EQ(std::u16string(text), u"after");
        // Reading back an empty text gives 0, which is also what a failure gives, so the result of
        // the set is checked as well.
        EXPECT_TRUE(SetDlgItemTextW(dialog, 12, u""));
        EXPECT_EQ(GetDlgItemTextW(dialog, 12, text, 16), 0u);
        EXPECT_FALSE(SetDlgItemTextW(dialog, 99, u"nobody"));
        EndDialog(dialog, 0);
    });
}

TEST_F(dialogTest, staticImagesAreSwappedAndDrawn)
{
    templateItem icon = textItem(10, u"", 0, 0, 21, 20);
    icon.style = WS_CHILD | WS_VISIBLE | SS_ICON | SS_REALSIZEIMAGE;
    icon.title = templateField::number(iconId);
    templateItem bitmap = textItem(11, u"", 40, 0, 20, 20);
    bitmap.style = WS_CHILD | WS_VISIBLE | SS_BITMAP;
    bitmap.title = templateField::number(bitmapId);
    runDialog(dialogTemplate(templateHeader{}, {icon, bitmap}), [&](HWND dialog) {
        HICON first = reinterpret_cast<HICON>(SendDlgItemMessageW(dialog, 10, STM_GETIMAGE, IMAGE_ICON, 0));
        ASSERT_NE(first, nullptr);
        HICON second = LoadIconW(shellModule(), MAKEINTRESOURCEW(otherIconId));
        // Setting an image hands back the one it replaces, which the caller then has to free. It
        // is destroyed only after the control is seen to hold the second icon.
        EXPECT_EQ(reinterpret_cast<HICON>(
                      SendDlgItemMessageW(dialog, 10, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(second))),
                  first);
        EXPECT_EQ(reinterpret_cast<HICON>(SendDlgItemMessageW(dialog, 10, STM_GETIMAGE, IMAGE_ICON, 0)), second);
        DestroyIcon(first);
        EXPECT_NE(SendDlgItemMessageW(dialog, 11, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
        // The callback runs before the dialog has been painted, so it is shown and its pending
        // messages are handled before pixels are read.
        ShowWindow(dialog, SW_SHOW);
        pumpPending();
        POINT corner{0, 0};
        ClientToScreen(GetDlgItem(dialog, 10), &corner);
        EXPECT_EQ(screenPixel(corner.x + 4, corner.y + 4), 0x0000FFu); // the second icon's blue
        corner = POINT{0, 0};
        ClientToScreen(GetDlgItem(dialog, 11), &corner);
        // The bitmap is drawn at its own size from the control's top left corner. Stretched, it
        // would also cover (5, 5); centred in the 60 x 60 pixel control, it would miss (1, 1).
        EXPECT_EQ(screenPixel(corner.x + 1, corner.y + 1), bitmapColor);
        EXPECT_EQ(screenPixel(corner.x + 5, corner.y + 5), 0xFFFFFFu); // past the 4 x 4 bitmap
        EndDialog(dialog, 0);
    });
}

TEST_F(dialogTest, returnEscapeAndCloseEndTheDialogAndTheOwnerComesBack)
{
    HWND owner = makeTestWindow(WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
    pumpPending();
    // Each action only sets off an input or message during WM_INITDIALOG; the dialog's own message
    // loop must then turn it into a command. The dialog has no button at all, so Return has to
    // mean IDOK even without a default button.
    struct endCase {
        const char* name;
        std::function<void(HWND)> act;
        INT_PTR result;
    } cases[] = {
        {"Return is OK", [](HWND) { headlessKey(VK_RETURN); }, 1},
        {"Escape is Cancel", [](HWND) { headlessKey(VK_ESCAPE); }, 2},
        {"WM_CLOSE is Cancel", [](HWND dialog) { PostMessageW(dialog, WM_CLOSE, 0, 0); }, 2},
    };
    for (const endCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Noted inside the callback because the owner is disabled only while the dialog is open.
        // Starting at false also makes the test fail if the callback never runs.
        bool ownerDisabled = false;
        INT_PTR result = runDialog(
            dialogTemplate(templateHeader{}, {textItem(10, u"text", 0, 0, 20, 10)}),
            [&](HWND dialog) {
                ownerDisabled = !IsWindowEnabled(owner);
                c.act(dialog);
            },
            owner);
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(ownerDisabled);
        EXPECT_TRUE(IsWindowEnabled(owner));
        EXPECT_EQ(GetForegroundWindow(), owner);
    }
}

// What another thread draws on the owner's device context stays off the
// dialog; once the dialog is gone, the owner paints what it covered.
TEST_F(dialogTest, theOwnersDcIsClippedUnderTheDialog)
{
    HWND owner = makeTestWindow(WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                                blueWindowClass());
    pumpPending();
    // Taken before the dialog exists, so the clipping has to follow windows that appear later, not
    // just those present when the context was obtained.
    HDC dc = GetDC(owner);
    templateHeader head;
    head.cx = 100; // 300 x 240 pixels below the title strip
    head.cy = 80;
    runDialog(
        dialogTemplate(head, {}),
        [&](HWND dialog) {
            ShowWindow(dialog, SW_SHOW);
            pumpPending();
            // The fill covers the dialog's area too, so only clipping can keep it white. The join
            // makes sure the drawing is finished before pixels are read, and this thread handles
            // no messages meanwhile. The dialog spans columns 0 to 299 and rows 40 to 279, so the
            // checks fall on its last pixels and the first ones outside.
            std::thread drawer([&] {
                HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
                RECT all{0, 0, 480, 600};
                FillRect(dc, &all, brush);
                DeleteObject(brush);
            });
            drawer.join();
            EXPECT_EQ(screenPixel(100, 100), 0xFFFFFFu); // the dialog
            EXPECT_EQ(screenPixel(299, 279), 0xFFFFFFu);
            EXPECT_EQ(screenPixel(300, 100), 0xFF0000u); // the owner beside it
            EXPECT_EQ(screenPixel(100, 280), 0xFF0000u); // and below it
            EndDialog(dialog, 0);
        },
        owner);
    // Lets the owner handle the repaint of the area the dialog uncovered. Only that area turns
    // blue again; the red beside it shows that the rest was not repainted.
    pumpPending();
    EXPECT_EQ(screenPixel(100, 100), pixelOf(testBlue)); // painted again by the owner
    EXPECT_EQ(screenPixel(300, 100), 0xFF0000u);         // left as the other thread drew it
    ReleaseDC(owner, dc);
}

TEST_F(dialogTest, aTemplateWithAnUnknownClassMakesNoDialog)
{
    templateItem bad = textItem(10, u"", 0, 0, 10, 10);
    bad.windowClass = templateField::number(0x0099);
    // The callback would end the dialog with 0, so a dialog made by mistake gives a result other
    // than -1 instead of staying open.
    EXPECT_EQ(runDialog(dialogTemplate(templateHeader{}, {bad}), [](HWND dialog) { EndDialog(dialog, 0); }), -1);
    templateItem unregistered = textItem(10, u"", 0, 0, 10, 10);
    unregistered.windowClass = templateField::name(u"noSuchClass");
    EXPECT_EQ(
        runDialog(dialogTemplate(templateHeader{}, {unregistered}), [](HWND dialog) { EndDialog(dialog, 0); }),
        -1);
    // Controls are made before WM_INITDIALOG is sent, so a control that cannot be made means the
    // message never arrives.
    EXPECT_EQ(std::find(dialogMessages.begin(), dialogMessages.end(), UINT(WM_INITDIALOG)), dialogMessages.end());
}

} // namespace
