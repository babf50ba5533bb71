// The program's compiled resources, read back from the embedded image: every
// string, the menu, the menu bar words, the accelerators, the icon group,
// the high-resolution flag and both About templates field by field.
#include <gtest/gtest.h>

#include <cstring>

#include "app/resources/embeddedResources.h"
#include "app/resources/resource.h"
#include "platform/resources/resourceModule.h"
#include "platform/resources/resources.h"
#include "tests/support/dialogTemplateReader.h"

namespace {

// Reads the image in two ways: through the loaders, and through the raw bytes that find returns,
// so a wrong value in the data can be told from a wrong reading of it. Each test gets its own
// registration, made in SetUp and ended in TearDown, and every lookup goes through that one
// instance. GoogleTest runs TearDown even after the assertion in SetUp fails, and
// unregisterResourceModule then receives null.
class appResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        instance = registerResourceModule(pellandorResources, pellandorResourcesSize);
        ASSERT_NE(instance, nullptr);
    }
    void TearDown() override { unregisterResourceModule(instance); }

    // A missing resource gives an empty result instead of a failure here, so callers assert on
    // size or data before they use the bytes.
    resourceBytes find(LPCWSTR name, LPCWSTR type)
    {
        HRSRC found = FindResourceW(instance, name, type);
        if (!found)
            return {};
        return {static_cast<const uint8_t*>(LockResource(LoadResource(instance, found))),
                SizeofResource(instance, found)};
    }

    // Returns the text of a string id, or an empty string for an id that has none. The buffer
    // starts uninitialised, so the calls with missing ids also depend on LoadStringW writing a
    // terminator when it returns 0.
    std::u16string loadString(UINT id)
    {
        WCHAR buffer[100];
        int length = LoadStringW(instance, id, buffer, 100);
        // The returned count leaves out the terminator and must agree with where the terminator
        // lies; a string with an embedded zero would fail here.
        EXPECT_EQ(size_t(length), std::char_traits<char16_t>::length(buffer));
        return buffer;
    }

    HINSTANCE instance = nullptr;
};

// All ordinals become the same "#", so this suits comparing titles that are strings; two different
// ordinals would compare equal.
std::u16string nameText(const resourceName& n) { return n.isOrdinal ? u"#" : n.text; }

TEST_F(appResources, everyIdIsNumericExceptTheHighResolutionFlag)
{
    // A resource compiler that ran without its preprocessor would have left
    // the symbolic ids as string names.
    std::vector<resourceEntry> entries;
    // Indexing the raw image lists every entry, including ones that no lookup in these tests would
    // ask for by name.
    ASSERT_TRUE(indexResourceImage({pellandorResources, pellandorResourcesSize}, &entries));
    ASSERT_FALSE(entries.empty());
    for (const resourceEntry& e : entries) {
        // 1033 is 0x409, US English. The leading empty entry has language 0, so it must not appear
        // in the index.
        EXPECT_EQ(e.language, 1033);
        EXPECT_EQ(e.dataOffset % 4, 0u);
        // A string type is accepted for the flag resource alone, and then its name must be a
        // string too; any numeric type must have a numeric name.
        if (!e.type.isOrdinal) {
            EXPECT_EQ(e.type.text, u"CEUX");
            EXPECT_FALSE(e.name.isOrdinal);
            EXPECT_EQ(e.name.text, u"HI_RES_AWARE");
        } else {
            EXPECT_TRUE(e.name.isOrdinal) << "type " << e.type.ordinal << " named by a string";
        }
    }
    // The pair shows that the dialog is filed under its number and not under the spelling of its
    // symbol.
    EXPECT_NE(FindResourceW(instance, MAKEINTRESOURCEW(IDD_ABOUT), RT_DIALOG), nullptr);
    EXPECT_EQ(FindResourceW(instance, u"IDD_ABOUT", RT_DIALOG), nullptr);
}

TEST_F(appResources, imageStartsWithTheEmptyEntry)
{
    // The first 16 bytes are a data size of 0, a header size of 0x20, and type and name both as
    // ordinal 0 (0xFFFF, then the value). The initialiser leaves the other 16 bytes zero.
    static const uint8_t leading[32] = {0, 0, 0, 0, 0x20, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0};
    // Has to stop the test on failure, since memcmp below reads 32 bytes.
    ASSERT_GE(pellandorResourcesSize, sizeof leading);
    EXPECT_EQ(std::memcmp(pellandorResources, leading, sizeof leading), 0);
    // Stricter than registration, which also accepts a last entry without its padding.
    EXPECT_EQ(pellandorResourcesSize % 4, 0u);
}

TEST_F(appResources, strings)
{
    EXPECT_EQ(loadString(IDS_APP_TITLE), u"PellandorPPC");
    EXPECT_EQ(loadString(IDS_APP_CLASS), u"PELLANDORPPC");
    EXPECT_EQ(loadString(IDS_MENUBAR_OK), u"OK");
    EXPECT_EQ(loadString(IDS_MENUBAR_HELP), u"HELP");
    // Ids 0, 3 and 15 are empty places in block 1, and 102 and 105 are the neighbours of the two
    // strings in block 7. Id 16 would open block 2, which does not exist.
    for (UINT missing : {0u, 3u, 15u, 16u, 102u, 105u, 40000u})
        EXPECT_EQ(loadString(missing), u"") << missing;
    // Ids 1 and 2 share block 1, 103 and 104 lie in block 7.
    EXPECT_NE(FindResourceW(instance, MAKEINTRESOURCEW(1), RT_STRING), nullptr);
    // The block of an id is id / 16 + 1: 103 / 16 is 6, so block 7, which covers ids 96 to 111.
    EXPECT_NE(FindResourceW(instance, MAKEINTRESOURCEW(7), RT_STRING), nullptr);
    EXPECT_EQ(FindResourceW(instance, MAKEINTRESOURCEW(2), RT_STRING), nullptr);
}

TEST_F(appResources, helpMenu)
{
    menuResource menu;
    ASSERT_TRUE(loadMenuResource(instance, MAKEINTRESOURCEW(IDR_MAIN_MENU), &menu));
    ASSERT_EQ(menu.items.size(), 1u);
    const menuResourceItem& help = menu.items[0];
    EXPECT_EQ(help.text, u"Help");
    // The end flag marks the last item of its own level. Help is the only item at the top, so it
    // carries the flag together with the popup flag, and About carries it again one level down.
    EXPECT_EQ(help.flags, menuResourcePopup | menuResourceEnd);
    ASSERT_EQ(help.items.size(), 1u);
    EXPECT_EQ(help.items[0].text, u"About");
    EXPECT_EQ(help.items[0].id, 40002);
    EXPECT_EQ(help.items[0].flags, menuResourceEnd);
    EXPECT_TRUE(help.items[0].items.empty());
}

TEST_F(appResources, menuBarIsSixteenWords)
{
    // The menu and the menu bar share one id; the resource type alone tells them apart.
    resourceBytes data = find(MAKEINTRESOURCEW(IDR_MAIN_MENU), RT_RCDATA);
    ASSERT_EQ(data.size, 32u);
    // Two leading words, the menu id and the button count, are followed by seven words per button:
    // 2 + 2 * 7 = 16 words, or 32 bytes. Within a button the second word is the command, the
    // fourth the style, the fifth the label's string id and the seventh the popup index.
    const uint16_t expected[16] = {102,    2,      0xFFFE, 40000, 4,    0x10, 103, 0,
                                   0xFFFF, 0xFFFE, 40001,  4,     0x18, 104,  0,   0};
    for (size_t i = 0; i < 16; ++i) {
        uint16_t word = 0;
        ASSERT_TRUE(data.read16(i * 2, &word));
        EXPECT_EQ(word, expected[i]) << "word " << i;
    }
    menuBarResource bar;
    ASSERT_TRUE(loadMenuBarResource(instance, MAKEINTRESOURCEW(IDR_MAIN_MENU), &bar));
    EXPECT_EQ(bar.menuId, 102);
    ASSERT_EQ(bar.buttons.size(), 2u);
    EXPECT_EQ(bar.buttons[0].command, CMD_CLOSE);
    EXPECT_EQ(bar.buttons[0].label, IDS_MENUBAR_OK);
    EXPECT_EQ(bar.buttons[0].popupIndex, 0xFFFF);
    EXPECT_EQ(bar.buttons[1].command, CMD_HELP_MENU);
    EXPECT_EQ(bar.buttons[1].style, 0x18);
    // Index 0 matches the menu's single popup, Help; the first button has 0xFFFF in this place.
    EXPECT_EQ(bar.buttons[1].popupIndex, 0);
}

TEST_F(appResources, accelerators)
{
    resourceBytes data = find(MAKEINTRESOURCEW(IDR_ACCELERATORS), RT_ACCELERATOR);
    ASSERT_EQ(data.size, 16u);
    // An entry takes four words: flags, key, command and padding. 0x0B is FVIRTKEY (1), FNOINVERT
    // (2) and FCONTROL (8); 0x8B adds 0x80, which marks the last entry.
    const uint16_t expected[8] = {0x0B, 'A', 40002, 0, 0x8B, 'Q', 40000, 0};
    for (size_t i = 0; i < 8; ++i) {
        uint16_t word = 0;
        ASSERT_TRUE(data.read16(i * 2, &word));
        EXPECT_EQ(word, expected[i]) << "word " << i;
    }
    HACCEL table = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDR_ACCELERATORS));
    ASSERT_NE(table, nullptr);
    ACCEL entries[4] = {};
    // With a null buffer the call returns the number of entries and copies nothing.
    ASSERT_EQ(CopyAcceleratorTableW(table, nullptr, 0), 2);
    ASSERT_EQ(CopyAcceleratorTableW(table, entries, 4), 2);
    EXPECT_EQ(entries[0].fVirt, FVIRTKEY | FNOINVERT | FCONTROL);
    EXPECT_EQ(entries[0].key, 'A');
    EXPECT_EQ(entries[0].cmd, CMD_ABOUT);
    // The 0x80 end mark belongs to the stored form and must be gone from the loaded entry.
    EXPECT_EQ(entries[1].fVirt, FVIRTKEY | FNOINVERT | FCONTROL);
    EXPECT_EQ(entries[1].key, 'Q');
    EXPECT_EQ(entries[1].cmd, CMD_CLOSE);
    EXPECT_TRUE(DestroyAcceleratorTable(table));
}

TEST_F(appResources, iconGroupHoldsEightImagesInOrder)
{
    resourceBytes group = find(MAKEINTRESOURCEW(IDI_APP), RT_GROUP_ICON);
    uint16_t count = 0;
    ASSERT_TRUE(group.read16(4, &count));
    ASSERT_EQ(count, 8);
    // A 6-byte header and 14 bytes per image, 118 in all. The unchecked reads in the loop rely on
    // this: the last one ends at 6 + 7 * 14 + 14 = 118.
    ASSERT_EQ(group.size, 6u + 8 * 14);
    // Size in pixels and bits per pixel, in the order stored.
    const int expected[8][2] = {{32, 4}, {16, 4}, {48, 8}, {32, 8}, {16, 8}, {48, 32}, {32, 32}, {16, 32}};
    for (size_t i = 0; i < 8; ++i) {
        size_t at = 6 + i * 14;
        uint8_t width = 0, height = 0;
        uint16_t bits = 0, iconId = 0;
        uint32_t bytesInRes = 0;
        group.read8(at, &width);
        group.read8(at + 1, &height);
        group.read16(at + 6, &bits);
        group.read32(at + 8, &bytesInRes);
        group.read16(at + 12, &iconId);
        EXPECT_EQ(width, expected[i][0]) << "image " << i;
        EXPECT_EQ(height, expected[i][0]) << "image " << i;
        EXPECT_EQ(bits, expected[i][1]) << "image " << i;

        resourceBytes image = find(MAKEINTRESOURCEW(iconId), RT_ICON);
        ASSERT_NE(image.data, nullptr) << "image " << i;
        EXPECT_EQ(image.size, bytesInRes);
        // Starting from zero turns a failed read into a mismatch below.
        uint32_t headerSize = 0, dibWidth = 0, dibHeight = 0;
        uint16_t dibBits = 0;
        image.read32(0, &headerSize);
        image.read32(4, &dibWidth);
        image.read32(8, &dibHeight);
        image.read16(14, &dibBits);
        EXPECT_EQ(headerSize, 40u);
        EXPECT_EQ(dibWidth, uint32_t(expected[i][0]));
        // An icon's DIB counts its colour rows and its mask rows together, so a 32-pixel image
        // states a height of 64.
        EXPECT_EQ(dibHeight, uint32_t(expected[i][0] * 2));
        EXPECT_EQ(dibBits, expected[i][1]);
    }
}

TEST_F(appResources, iconDecodes)
{
    struct wanted {
        int size, bits;
    };
    // The badge's blue is opaque near the top middle; the corners are clear.
    for (wanted w : {wanted{32, 32}, wanted{16, 4}, wanted{48, 8}}) {
        HICON icon = loadIconImage(instance, MAKEINTRESOURCEW(IDI_APP), w.size, w.bits);
        ASSERT_NE(icon, nullptr);
        iconImage image;
        ASSERT_TRUE(getIconImage(icon, &image));
        ASSERT_EQ(image.width, w.size);
        ASSERT_EQ(image.height, w.size);
        EXPECT_EQ(image.pixels[0] >> 24, 0u) << w.size << "x" << w.bits;
        // Row size / 8, column size / 2: for 32 pixels that is row 4, column 16, index 144. The
        // palette images must give exactly the same blue.
        EXPECT_EQ(image.pixels[size_t(w.size / 8) * w.size + w.size / 2], 0xFF467DC8u) << w.size << "x" << w.bits;
        EXPECT_TRUE(DestroyIcon(icon));
    }
    HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_APP));
    iconImage image;
    ASSERT_TRUE(getIconImage(icon, &image));
    EXPECT_EQ(image.width, 32);
    // The 32-bit image carries real alpha: its anti-aliased rim is partly
    // transparent somewhere.
    bool partial = false;
    // A mask yields alpha 0 or 255, so a value in between also shows that LoadIconW picked the
    // 32-bit image.
    for (int i = 0; i < 32 * 32; ++i)
        partial = partial || ((image.pixels[i] >> 24) != 0 && (image.pixels[i] >> 24) != 255);
    EXPECT_TRUE(partial);
    DestroyIcon(icon);
}

TEST_F(appResources, highResolutionFlag)
{
    // The second spelling checks that the lookup of string names ignores case.
    for (LPCWSTR name : {u"HI_RES_AWARE", u"hi_res_aware"}) {
        resourceBytes data = find(name, u"CEUX");
        ASSERT_EQ(data.size, 2u);
        uint16_t word = 0;
        data.read16(0, &word);
        EXPECT_EQ(word, 1);
    }
}

// The values that differ between items or layouts; what the items share is checked directly in
// checkAboutTemplate.
struct expectedItem {
    uint16_t id;
    uint32_t style;
    int16_t x, y, width, height;
};

// A failed ASSERT leaves this function but not the calling test, so the caller has to check the
// item counts again before indexing.
void checkAboutTemplate(const resourceBytes& data, int16_t width, int16_t height, const expectedItem (&items)[6],
                        dialogTemplateFields* fields)
{
    ASSERT_NE(data.data, nullptr);
    ASSERT_EQ(readDialogTemplate(data, fields), templateRead::whole);
    const dialogTemplateFields& t = *fields;
    EXPECT_EQ(t.style, 0x80C00048u);
    EXPECT_EQ(t.exStyle, 0x80000000u);
    EXPECT_EQ(t.itemCount, 6);
    EXPECT_EQ(t.x, 0);
    EXPECT_EQ(t.y, 0);
    EXPECT_EQ(t.width, width);
    EXPECT_EQ(t.height, height);
    // A template without a menu or a class of its own stores a zero word for each, which reads as
    // an empty string and not as an ordinal.
    EXPECT_FALSE(t.menu.isOrdinal);
    EXPECT_EQ(t.menu.text, u"");
    EXPECT_FALSE(t.windowClass.isOrdinal);
    EXPECT_EQ(t.windowClass.text, u"");
    EXPECT_EQ(t.caption.text, u"About PellandorPPC");
    EXPECT_EQ(t.pointSize, 8);
    EXPECT_EQ(t.typeface, u"MS Shell Dlg");
    EXPECT_LE(t.end, data.size);
    ASSERT_EQ(t.items.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        const dialogItemFields& item = t.items[i];
        SCOPED_TRACE("item " + std::to_string(i + 1));
        // Dialog items have to start on a 4-byte boundary, counted here from the start of the
        // template.
        EXPECT_EQ(item.offset % 4, 0u);
        EXPECT_EQ(item.id, items[i].id);
        EXPECT_EQ(item.style, items[i].style);
        EXPECT_EQ(item.exStyle, 0u);
        EXPECT_EQ(item.x, items[i].x);
        EXPECT_EQ(item.y, items[i].y);
        EXPECT_EQ(item.width, items[i].width);
        EXPECT_EQ(item.height, items[i].height);
        EXPECT_TRUE(item.windowClass.isOrdinal);
        // 0x82 is the predefined ordinal of the static control.
        EXPECT_EQ(item.windowClass.ordinal, 0x82);
        EXPECT_EQ(item.creationDataSize, 0);
        // The first item shows the icon, so its title is the icon's ordinal; the others hold text.
        if (i == 0) {
            EXPECT_TRUE(item.title.isOrdinal);
            EXPECT_EQ(item.title.ordinal, 101);
        } else {
            EXPECT_FALSE(item.title.isOrdinal);
            EXPECT_FALSE(item.title.text.empty());
        }
    }
    EXPECT_EQ(t.items[1].title.text, u"PellandorPPC Version 1.0");
}

TEST_F(appResources, aboutTemplates)
{
    // Items two to six end at x = 149, for example 7 + 142, which leaves a margin of 7 in the
    // width of 156. The wide layout keeps the same margin: 7 + 196 = 203 of 210.
    const expectedItem portrait[6] = {{201, 0x50000803, 7, 7, 21, 20},      {202, 0x50020080, 41, 7, 108, 8},
                                      {203, 0x50020000, 39, 17, 110, 8},    {0xFFFF, 0x50020000, 7, 34, 142, 18},
                                      {0xFFFF, 0x50020000, 7, 63, 142, 32}, {0xFFFF, 0x50020000, 7, 102, 142, 29}};
    const expectedItem landscape[6] = {{201, 0x50000803, 12, 12, 20, 20},    {202, 0x50020080, 48, 12, 155, 8},
                                       {203, 0x50020000, 48, 24, 155, 8},    {0xFFFF, 0x50020000, 7, 38, 196, 18},
                                       {0xFFFF, 0x50020000, 7, 65, 196, 19}, {0xFFFF, 0x50020000, 7, 93, 196, 29}};
    dialogTemplateFields tall, wide;
    {
        SCOPED_TRACE("105");
        checkAboutTemplate(find(MAKEINTRESOURCEW(IDD_ABOUT), RT_DIALOG), 156, 157, portrait, &tall);
    }
    {
        SCOPED_TRACE("106");
        checkAboutTemplate(find(MAKEINTRESOURCEW(IDD_ABOUT_WIDE), RT_DIALOG), 210, 129, landscape, &wide);
    }
    // Both layouts say the same; the three licence lines differ from each other.
    ASSERT_EQ(tall.items.size(), 6u);
    ASSERT_EQ(wide.items.size(), 6u);
    // Starts at 1 because the icon's ordinal was already compared with 101 in both layouts.
    for (size_t i = 1; i < 6; ++i)
        EXPECT_EQ(nameText(tall.items[i].title), nameText(wide.items[i].title));
    EXPECT_NE(tall.items[3].title.text, tall.items[4].title.text);
    EXPECT_NE(tall.items[4].title.text, tall.items[5].title.text);
}

} // namespace
