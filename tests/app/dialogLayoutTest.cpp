// The template walker and the control refresh on hand-built templates: a
// dialog is created from one template and re-laid from another held in a
// test resource module, the way the About dialog switches between its
// portrait and landscape templates.
#include <gtest/gtest.h>

#include <functional>

#include "app/program/dialogLayout.h"
#include "platform/window/screen/screen.h"
#include "tests/support/dialogTemplateBuilder.h"
#include "tests/app/shellHarness.h"

namespace {

using templateBytes = resImage::bytes;
// Every resource the test module holds is filed under this one language, so a lookup cannot hit a
// second language version of the same id.
constexpr uint16_t english = 0x0409;
// A private message from the WM_USER range, which testDialogProc posts to its own dialog to start
// the test body.
constexpr UINT runBody = WM_USER + 1;

constexpr uint32_t redArgb = 0xFFFF0000u;
constexpr uint32_t blueArgb = 0xFF0000FFu;

// Layout templates live in a module; creation templates are handed over
// directly. Icon groups 1 (red) and 2 (blue), bitmaps 5 and 6.
struct layoutModule {
    // The destructor body runs before the members are destroyed, so the module is unregistered
    // while these bytes still exist.
    resImage::builder image;
    HINSTANCE instance = nullptr;

    // Files a layout under resource type 5, a dialog template, and returns the module so calls can
    // be chained. Add layouts before registered(), which passes on the image's size as it stands
    // at that moment.
    layoutModule& add(int templateId, const templateBytes& layout)
    {
        image.add(5, templateId, english, layout);
        return *this;
    }
    // Adds the shared icons and bitmaps, then registers the finished image. Call it once per
    // module: a second call would add the same resources again and overwrite the handle the
    // destructor needs for unregistering.
    HINSTANCE registered()
    {
        // Type 3 holds the single icon images and type 14 the groups that point to them. Group 1
        // names image 11 and group 2 names image 12, so a static control asks for 1 or 2, not 11
        // or 12.
        image.add(3, 11, english, resImage::solidIcon(16, redArgb));
        image.add(3, 12, english, resImage::solidIcon(16, blueArgb));
        image.add(14, 1, english, resImage::iconGroup({{16, 32, 11}}));
        image.add(14, 2, english, resImage::iconGroup({{16, 32, 12}}));
        image.add(2, 5, english, bitmap(0x00102030u));
        image.add(2, 6, english, bitmap(0x00405060u));
        instance = registerResourceModule(image.image.data(), image.image.size());
        return instance;
    }
    virtual ~layoutModule()
    {
        if (instance) {
            unregisterResourceModule(instance);
        }
    }
    // Builds a 2 by 2 bitmap at 32 bits per pixel: four equal pixels, 16 bytes of rows. As all
    // pixels are equal, the order in which the rows are stored cannot affect a test that reads
    // them back.
    static resImage::bytes bitmap(uint32_t rgb)
    {
        resImage::bytes rows;
        for (int i = 0; i < 4; ++i) {
            resImage::put32(rows, rgb);
        }
        return resImage::dib(2, 2, 32, {}, rows);
    }
};

// Wraps the function object so that a plain pointer to it fits into the dialog's LPARAM. It lives
// on the stack of withDialog, which does not return before the dialog has ended.
struct dialogRun {
    std::function<void(HWND)> body;
};

// Runs the test body in two steps: WM_INITDIALOG passes the dialogRun pointer on in a posted
// message, and that message runs the body and ends the dialog.
BOOL testDialogProc(HWND dialog, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        // Posted, not sent, so that the body runs from the modal loop after the dialog's
        // initialisation has returned, not in the middle of it.
        PostMessageW(dialog, runBody, 0, lParam);
        return TRUE;
    }
    if (message == runBody) {
        reinterpret_cast<dialogRun*>(lParam)->body(dialog);
        // Reached even when an ASSERT in the body fails, because that only returns from the
        // lambda; the modal loop therefore ends. The 7 reports to withDialog that this path was
        // taken.
        EndDialog(dialog, 7);
        return TRUE;
    }
    return FALSE;
}

// Creates a dialog from `creation` and runs `body` on it once it is up.
void withDialog(HINSTANCE instance, const templateBytes& creation, std::function<void(HWND)> body)
{
    dialogRun run{std::move(body)};
    // The call is modal and blocks until EndDialog, which keeps the local `run` valid for the
    // posted message. A dialog that could not be created returns something other than 7.
    INT_PTR result = DialogBoxIndirectParamW(instance, reinterpret_cast<LPCDLGTEMPLATEW>(creation.data()), nullptr,
                                             testDialogProc, reinterpret_cast<LPARAM>(&run));
    EXPECT_EQ(result, 7);
}

// Turns an item's position and size in dialog units into edges in pixels. An item at 4, 8 sized 40
// by 10 becomes the edges 4, 8, 44, 18, which are then scaled by the font of this dialog, so the
// dialog must still exist.
RECT mapped(HWND dialog, const templateItem& item)
{
    RECT rect{item.x, item.y, item.x + item.cx, item.y + item.cy};
    EXPECT_TRUE(MapDialogRect(dialog, &rect));
    return rect;
}

// Checks each edge on its own and without stopping the test, so a failure shows which edges are
// off and `what` tells which control.
void expectRect(HWND control, const RECT& expected, const char* what)
{
    RECT actual = childRect(control);
    EXPECT_EQ(actual.left, expected.left) << what;
    EXPECT_EQ(actual.top, expected.top) << what;
    EXPECT_EQ(actual.right, expected.right) << what;
    EXPECT_EQ(actual.bottom, expected.bottom) << what;
}

// The buffer starts zeroed, so a control without text gives an empty string. Text longer than 199
// characters would be cut, as the last place is for the terminator.
std::u16string textOf(HWND control)
{
    WCHAR buffer[200] = {};
    GetWindowTextW(control, buffer, 200);
    return buffer;
}

// Describes a static control, the class templateItem starts out with, whose title is a string and
// not a resource number. Position and size are in dialog units.
templateItem text(uint16_t id, std::u16string title, int16_t x = 0, int16_t y = 0, int16_t cx = 10, int16_t cy = 8)
{
    templateItem item;
    item.id = id;
    item.title = templateField::name(std::move(title));
    item.x = x, item.y = y, item.cx = cx, item.cy = cy;
    return item;
}

// Three text controls, ids 10, 11, 12, each "old" at the top-left corner.
templateBytes threeTexts() { return dialogTemplate({}, {text(10, u"old"), text(11, u"old"), text(12, u"old")}); }

// Gives each test a headless screen of its own. TearDown also runs when the ASSERT in SetUp fails,
// so the stop and reset happen in that case too.
class dialogLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(startScreen("headless")); }
    void TearDown() override
    {
        stopScreen();
        resetScreen();
    }
};

// Every field form the walker has to skip to reach the next item.
TEST_F(dialogLayoutTest, everyFieldFormIsSkippedToTheNextItem)
{
    for (const fieldFormCase& c : fieldFormCases()) {
        SCOPED_TRACE(c.name);
        // Positions, sizes and texts all differ, so a walker that misjudged the length of the
        // header or of one item would read wrong values for the items after it.
        std::vector<templateItem> items = {text(10, u"first", 4, 8, 40, 10), text(11, u"second", 20, 30, 50, 12),
                                           text(12, u"third", 7, 60, 30, 9)};
        for (templateItem& item : items) {
            item.creation = c.creationLength ? creationData(c.creationLength) : std::vector<uint8_t>{};
        }
        layoutModule module;
        module.add(300, dialogTemplate(c.header, items));
        HINSTANCE instance = module.registered();
        // The dialog is created from the plain template, not from the one under test. The two
        // share only the ids 10, 11 and 12, so whatever matches afterwards was put there by the
        // layout.
        withDialog(instance, threeTexts(), [&](HWND dialog) {
            EXPECT_EQ(layoutDialogFromTemplate(instance, dialog, 300), dialogLayoutResult::laidOut);
            const std::u16string texts[] = {u"first", u"second", u"third"};
            for (size_t i = 0; i < items.size(); ++i) {
                HWND control = GetDlgItem(dialog, items[i].id);
                expectRect(control, mapped(dialog, items[i]), "item");
                EXPECT_EQ(textOf(control), texts[i]);
            }
        });
    }
}

TEST_F(dialogLayoutTest, aMissingControlEndsTheWalkAndEarlierMovesAreCommitted)
{
    // No control in the dialog has id 99. It stands between two ids that do exist, so the test can
    // tell the item before the stop from the item after it.
    std::vector<templateItem> items = {text(10, u"moved", 5, 5, 30, 10), text(99, u"absent", 5, 20, 30, 10),
                                       text(11, u"never", 5, 40, 30, 10)};
    layoutModule module;
    module.add(300, dialogTemplate({}, items));
    HINSTANCE instance = module.registered();
    withDialog(instance, threeTexts(), [&](HWND dialog) {
        // Taken before the layout runs, since the control for id 11 exists and would have moved
        // had the walk gone on past id 99.
        RECT before = childRect(GetDlgItem(dialog, 11));
        EXPECT_EQ(layoutDialogFromTemplate(instance, dialog, 300), dialogLayoutResult::controlMissing);
        expectRect(GetDlgItem(dialog, 10), mapped(dialog, items[0]), "first item");
        EXPECT_EQ(textOf(GetDlgItem(dialog, 10)), u"moved");
        expectRect(GetDlgItem(dialog, 11), before, "item after the missing one");
        EXPECT_EQ(textOf(GetDlgItem(dialog, 11)), u"old");
    });
}

TEST_F(dialogLayoutTest, aMissingTemplateMovesNothing)
{
    layoutModule module;
    HINSTANCE instance = module.registered();
    withDialog(instance, threeTexts(), [&](HWND dialog) {
        RECT before = childRect(GetDlgItem(dialog, 10));
        // The module is registered and holds icons and bitmaps, but no template was added under
        // 301, so only the template lookup can fail.
        EXPECT_EQ(layoutDialogFromTemplate(instance, dialog, 301), dialogLayoutResult::noTemplate);
        expectRect(GetDlgItem(dialog, 10), before, "unmoved");
    });
}

// A template cut short says where: before its header is whole nothing
// moves; inside an item the items read in full before it are laid out.
TEST_F(dialogLayoutTest, aCutTemplateSaysWhereItWasCut)
{
    std::vector<templateItem> items = {text(10, u"moved", 5, 5, 30, 10), text(11, u"cut", 5, 20, 30, 10)};
    const templateBytes whole = dialogTemplate({}, items);
    // Built only for its length, which marks where the first item ends inside `whole`: the header
    // has the same size whether it counts one item or two.
    const templateBytes oneItem = dialogTemplate({}, {items[0]});
    // firstMoved says whether the first item was read in full before the cut, and so whether its
    // control must be at the new place.
    struct cutCase {
        const char* what;
        size_t length;
        dialogLayoutResult expected;
        bool firstMoved;
    };
    // The fixed part of a standard template header takes 18 bytes, so 10 ends inside it. An item
    // also starts with 18 fixed bytes; 8 bytes past the first item, less at most 3 of padding,
    // ends within those of the second.
    const cutCase cases[] = {
        {"inside the header", 10, dialogLayoutResult::noHeader, false},
        {"inside the second item", oneItem.size() + 8, dialogLayoutResult::templateCut, true},
    };
    for (const cutCase& c : cases) {
        SCOPED_TRACE(c.what);
        layoutModule module;
        module.add(300, templateBytes(whole.begin(), whole.begin() + std::ptrdiff_t(c.length)));
        HINSTANCE instance = module.registered();
        withDialog(instance, threeTexts(), [&](HWND dialog) {
            RECT before = childRect(GetDlgItem(dialog, 10));
            EXPECT_EQ(layoutDialogFromTemplate(instance, dialog, 300), c.expected);
            expectRect(GetDlgItem(dialog, 10), c.firstMoved ? mapped(dialog, items[0]) : before, "first item");
            // Holds for both cuts: the second item is never complete, so its control keeps its
            // text even where the first one has moved.
            EXPECT_EQ(textOf(GetDlgItem(dialog, 11)), u"old");
        });
    }
}

TEST_F(dialogLayoutTest, aControlOfANamedClassIsMovedButNotRefreshed)
{
    templateItem named = text(10, u"new text", 10, 12, 40, 10);
    // The control with id 10 really is a static, yet its text must stay. What counts for the
    // refresh is how the template item gives its class, here by name and not by ordinal.
    named.windowClass = templateField::name(u"Static");
    templateItem otherOrdinal = text(11, u"edit text", 10, 30, 40, 10);
    // The control behind id 11 is a static too; only the template calls it an edit control. The
    // unchanged text shows that the item's ordinal decides about the refresh.
    otherOrdinal.windowClass = templateField::number(dialogClassEdit);
    layoutModule module;
    module.add(300, dialogTemplate({}, {named, otherOrdinal}));
    HINSTANCE instance = module.registered();
    withDialog(instance, threeTexts(), [&](HWND dialog) {
        EXPECT_EQ(layoutDialogFromTemplate(instance, dialog, 300), dialogLayoutResult::laidOut);
        expectRect(GetDlgItem(dialog, 10), mapped(dialog, named), "named class");
        EXPECT_EQ(textOf(GetDlgItem(dialog, 10)), u"old");
        expectRect(GetDlgItem(dialog, 11), mapped(dialog, otherOrdinal), "class ordinal without refresh");
        EXPECT_EQ(textOf(GetDlgItem(dialog, 11)), u"old");
    });
}

// Leaves every message to the default handling, so windows of this class have none of a dialog's
// behaviour.
LRESULT plainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// Dialog units mean nothing outside a dialog: on a plain window with the
// control the walk stops at the first item, moving nothing.
TEST_F(dialogLayoutTest, aWindowThatIsNotADialogIsRefused)
{
    layoutModule module;
    templateItem item = text(10, u"new", 10, 12, 40, 10);
    module.add(300, dialogTemplate({}, {item}));
    HINSTANCE instance = module.registered();
    WNDCLASSW plain{};
    plain.lpfnWndProc = plainWindowProc;
    plain.lpszClassName = u"plainLayoutTest";
    ASSERT_NE(RegisterClassW(&plain), 0);
    HWND window = CreateWindowExW(0, u"plainLayoutTest", u"plain", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    // For a child window the menu parameter carries the control id. Using 10, the id of the
    // template's item, makes the lookup succeed, so the refusal cannot come from a missing
    // control.
    HWND child = CreateWindowExW(0, u"static", u"old", WS_CHILD | WS_VISIBLE, 1, 2, 3, 4, window,
                                 reinterpret_cast<HMENU>(uintptr_t(10)), nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(layoutDialogFromTemplate(instance, window, 300), dialogLayoutResult::notADialog);
    // Created at 1, 2 with size 3 by 4, hence the edges 1, 2, 4, 6.
    expectRect(child, RECT{1, 2, 4, 6}, "unmoved");
    EXPECT_EQ(textOf(child), u"old");
    // The window goes first, and its child with it, because a class cannot be unregistered while a
    // window of it exists.
    DestroyWindow(window);
    UnregisterClassW(u"plainLayoutTest", nullptr);
}

// A queueing the platform refuses (here a window that is no sibling of the
// ones queued) discards the batch: the dead handle is not used again.
TEST_F(dialogLayoutTest, aFailedQueueingLeavesNoBatchInUse)
{
    layoutModule module;
    HINSTANCE instance = module.registered();
    withDialog(instance, threeTexts(), [&](HWND dialog) {
        HWND first = GetDlgItem(dialog, 10);
        HWND second = GetDlgItem(dialog, 11);
        RECT firstBefore = childRect(first);
        RECT secondBefore = childRect(second);
        deferredMoves moves(3);
        ASSERT_NE(moves.batch, nullptr);
        EXPECT_TRUE(moves.queue(first, RECT{10, 10, 20, 20}));
        // Kept aside because the failing call below sets moves.batch to null, and the old handle
        // is needed to check that the batch itself is gone.
        HDWP discarded = moves.batch;
        // The batch already holds a control whose parent is the dialog. The dialog has a different
        // parent, and the platform wants all windows of one batch to share theirs.
        EXPECT_FALSE(moves.queue(dialog, RECT{0, 0, 50, 50}));
        EXPECT_EQ(moves.batch, nullptr);
        // A valid control and a valid rectangle: it is refused only because the batch was lost in
        // the call before.
        EXPECT_FALSE(moves.queue(second, RECT{30, 30, 40, 40}));
        EXPECT_FALSE(moves.commit());
        EXPECT_FALSE(EndDeferWindowPos(discarded));
        // This move had been queued successfully, but moves take effect only on commit, so it is
        // lost together with its batch.
        expectRect(first, firstBefore, "discarded move");
        expectRect(second, secondBefore, "move after the failure");

        // The same control and rectangle that were refused above now go through, which shows that
        // the refusal came from the lost batch and not from the arguments.
        deferredMoves fresh(1);
        EXPECT_TRUE(fresh.queue(second, RECT{30, 30, 40, 40}));
        EXPECT_TRUE(fresh.commit());
        expectRect(second, RECT{30, 30, 40, 40}, "committed move");
        // A batch can be committed once; a second commit must report failure.
        EXPECT_FALSE(fresh.commit());
    });
}

TEST_F(dialogLayoutTest, iconsAndBitmapsAreReplacedOnlyWhenTheNewOneLoads)
{
    templateItem icon;
    icon.id = 30;
    icon.style = WS_CHILD | WS_VISIBLE | SS_ICON;
    // A number as title makes a static with SS_ICON or SS_BITMAP load the resource with that id
    // from the module, here icon group 1 and below bitmap 5.
    icon.title = templateField::number(1);
    icon.cx = icon.cy = 20;
    templateItem picture;
    picture.id = 31;
    picture.style = WS_CHILD | WS_VISIBLE | SS_BITMAP;
    picture.title = templateField::number(5);
    picture.cx = picture.cy = 20;
    templateBytes creation = dialogTemplate({}, {icon, picture});

    // The copies keep id, style and size and change only the image number, so each layout finds
    // the same two controls. The module has no icon group 77 and no bitmap 78.
    templateItem newIcon = icon, newPicture = picture, missingIcon = icon, missingPicture = picture;
    newIcon.title = templateField::number(2);
    newPicture.title = templateField::number(6);
    missingIcon.title = templateField::number(77);
    missingPicture.title = templateField::number(78);
    layoutModule module;
    module.add(300, dialogTemplate({}, {newIcon, newPicture}));
    module.add(301, dialogTemplate({}, {missingIcon, missingPicture}));
    HINSTANCE instance = module.registered();

    // Created with the test module as its instance, because the first images are loaded from there
    // as well.
    withDialog(instance, creation, [&](HWND dialog) {
        // A lambda, so that the control is asked for its present handle after each layout.
        // STM_GETIMAGE leaves the image with the control, so the test must not destroy it.
        auto currentIcon = [&] {
            return reinterpret_cast<HICON>(SendDlgItemMessageW(dialog, 30, STM_GETIMAGE, IMAGE_ICON, 0));
        };
        auto currentBitmap = [&] {
            return reinterpret_cast<HBITMAP>(SendDlgItemMessageW(dialog, 31, STM_GETIMAGE, IMAGE_BITMAP, 0));
        };
        HICON firstIcon = currentIcon();
        HBITMAP firstBitmap = currentBitmap();
        // Without these two checks, a dialog that never loaded its images would pass the
        // comparisons below as null equal to null.
        ASSERT_NE(firstIcon, nullptr);
        ASSERT_NE(firstBitmap, nullptr);

        // Images that cannot be loaded: the old ones stay, not destroyed.
        EXPECT_EQ(layoutDialogFromTemplate(instance, dialog, 301), dialogLayoutResult::laidOut);
        // The layout reports success although neither image could be loaded: a missing image does
        // not end the walk.
        EXPECT_EQ(currentIcon(), firstIcon);
        EXPECT_EQ(currentBitmap(), firstBitmap);
        iconImage image;
        // Reading the icon's pixels works only while it exists. The same call is expected to fail
        // further down, once the icon has been replaced.
        EXPECT_TRUE(getIconImage(firstIcon, &image));
        EXPECT_EQ(GetObjectType(gdiObject(firstBitmap)), DWORD(OBJ_BITMAP));

        // Images that load: the new ones in place, the old ones destroyed.
        EXPECT_EQ(layoutDialogFromTemplate(instance, dialog, 300), dialogLayoutResult::laidOut);
        HICON secondIcon = currentIcon();
        HBITMAP secondBitmap = currentBitmap();
        ASSERT_NE(secondIcon, firstIcon);
        ASSERT_NE(secondBitmap, firstBitmap);
        ASSERT_TRUE(getIconImage(secondIcon, &image));
        EXPECT_EQ(image.pixels[0], blueArgb);
        EXPECT_FALSE(getIconImage(firstIcon, &image));
        uint32_t pixels[4] = {};
        // Four pixels of 4 bytes each, so 16 bytes must come back, and the first must have the
        // colour of bitmap 6.
        EXPECT_EQ(GetBitmapBits(secondBitmap, sizeof pixels, pixels), LONG(sizeof pixels));
        EXPECT_EQ(pixels[0], 0x00405060u);
        // GetObjectType gives 0 for a handle that no longer names an object, which is how the test
        // sees that the old bitmap was deleted.
        EXPECT_EQ(GetObjectType(gdiObject(firstBitmap)), DWORD(0));
    });
}

TEST_F(dialogLayoutTest, listAndComboSelectionsSurviveARelayout)
{
    templateItem list;
    list.id = 40;
    list.windowClass = templateField::number(dialogClassListBox);
    list.cx = 60, list.cy = 40;
    templateItem combo = list;
    combo.id = 41;
    combo.windowClass = templateField::number(dialogClassComboBox);
    templateBytes creation = dialogTemplate({}, {list, combo});
    templateItem movedList = list, movedCombo = combo;
    movedList.x = 5, movedList.y = 50;
    movedCombo.x = 70, movedCombo.y = 50;
    layoutModule module;
    module.add(300, dialogTemplate({}, {movedList, movedCombo}));
    HINSTANCE instance = module.registered();

    struct selectionCase {
        LRESULT list, combo;
    };
    // The cases are two different entries, no selection at all, and entry 0 beside none. LB_ERR
    // and CB_ERR are -1, so a layout that took 0 for "nothing selected" would show up in the last
    // case.
    for (selectionCase c : {selectionCase{2, 1}, selectionCase{LB_ERR, CB_ERR}, selectionCase{0, CB_ERR}}) {
        SCOPED_TRACE(testing::Message() << "list " << c.list << ", combo " << c.combo);
        // Each case gets a new dialog, so the lists start empty and hold exactly three entries.
        withDialog(instance, creation, [&](HWND dialog) {
            for (const char16_t* entry : {u"a", u"b", u"c"}) {
                SendDlgItemMessageW(dialog, 40, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
                SendDlgItemMessageW(dialog, 41, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
            }
            // Setting -1 clears the selection, and the query after the layout then returns -1
            // again, so one comparison serves all cases.
            SendDlgItemMessageW(dialog, 40, LB_SETCURSEL, WPARAM(c.list), 0);
            SendDlgItemMessageW(dialog, 41, CB_SETCURSEL, WPARAM(c.combo), 0);
            EXPECT_EQ(layoutDialogFromTemplate(instance, dialog, 300), dialogLayoutResult::laidOut);
            EXPECT_EQ(SendDlgItemMessageW(dialog, 40, LB_GETCURSEL, 0, 0), c.list);
            EXPECT_EQ(SendDlgItemMessageW(dialog, 41, CB_GETCURSEL, 0, 0), c.combo);
            expectRect(GetDlgItem(dialog, 40), mapped(dialog, movedList), "list");
            expectRect(GetDlgItem(dialog, 41), mapped(dialog, movedCombo), "combo");
        });
    }
}

// Controls declared without an id all have 0xFFFF: each item with that id
// lays out and fills its own control, in creation order; two or more such
// items make the walk say that it went by order.
TEST_F(dialogLayoutTest, controlsSharingTheUnnamedIdEachTakeTheirOwnItem)
{
    templateBytes creation = dialogTemplate(
        {}, {text(10, u"named"), text(0xFFFF, u"one"), text(0xFFFF, u"two"), text(0xFFFF, u"three")});
    // Each unnamed item has its own size and text, so two items landing on each other's controls
    // would be noticed.
    std::vector<templateItem> items = {text(10, u"named!", 2, 2, 30, 8), text(0xFFFF, u"A", 5, 20, 40, 10),
                                       text(0xFFFF, u"B", 5, 40, 50, 12), text(0xFFFF, u"C", 5, 60, 60, 14)};
    layoutModule module;
    module.add(300, dialogTemplate({}, items));
    module.add(301, dialogTemplate({}, {items[0], items[1]}));
    HINSTANCE instance = module.registered();
    withDialog(instance, creation, [&](HWND dialog) {
        std::vector<HWND> unnamed = dialogControlsWithId(dialog, 0xFFFF);
        ASSERT_EQ(unnamed.size(), 3u);
        // GetDlgItem finds only the first control with an id. A walk relying on it alone would put
        // A, B and C one after the other on the same control.
        EXPECT_EQ(unnamed[0], GetDlgItem(dialog, 0xFFFF));
        EXPECT_EQ(textOf(unnamed[0]), u"one");
        EXPECT_EQ(textOf(unnamed[2]), u"three");

        EXPECT_EQ(layoutDialogFromTemplate(instance, dialog, 300), dialogLayoutResult::unnamedByOrder);
        expectRect(GetDlgItem(dialog, 10), mapped(dialog, items[0]), "named");
        const std::u16string texts[] = {u"A", u"B", u"C"};
        for (size_t i = 0; i < 3; ++i) {
            // Item 0 is the named control, so unnamed control i belongs to item i + 1: the first
            // takes A, the third takes C.
            expectRect(unnamed[i], mapped(dialog, items[i + 1]), "unnamed");
            EXPECT_EQ(textOf(unnamed[i]), texts[i]);
            EXPECT_EQ(GetDlgCtrlID(unnamed[i]), 0xFFFF);
        }

        // One unnamed item is no ambiguity.
        EXPECT_EQ(layoutDialogFromTemplate(instance, dialog, 301), dialogLayoutResult::laidOut);
    });
}

} // namespace
