// The loaders on hand-built images: name and language matching, handles
// that go stale, LoadStringW's buffer rules, icon choice and decoding, DIB
// layouts of bitmaps, and menus.
#include <gtest/gtest.h>

#include "platform/resources/resources.h"
#include "tests/resources/resImageBuilder.h"

#include "platform/software/gdi.h"

namespace {

using resImage::bytes;

// Keeps a built image alive while it is registered.
struct testModule {
    bytes image;
    HINSTANCE instance = nullptr;
    // Registers the module's own copy, so the builder may change or go away afterwards, but image
    // must keep its size and place while it is registered. A rejected image leaves instance null,
    // which is for the test to check.
    explicit testModule(const resImage::builder& b) : image(b.image)
    {
        instance = registerResourceModule(image.data(), image.size());
    }
    // The destructor body runs before the members are destroyed, so the bytes still exist while
    // the module is being unregistered.
    ~testModule() { unregisterResourceModule(instance); }
};

// Reads the first two bytes as a little-endian word, so the entry must hold at least two. 0xDEAD
// stands for a failed lookup and is used by no entry, which makes a miss visible in the
// comparison.
uint16_t firstWord(HINSTANCE instance, HRSRC found)
{
    const uint8_t* data = static_cast<const uint8_t*>(LockResource(LoadResource(instance, found)));
    return data ? uint16_t(data[0] | data[1] << 8) : 0xDEAD;
}

TEST(resourceLookup, namesTypesAndLanguages)
{
    resImage::builder b;
    // Type 10 is RT_RCDATA, and the first data byte identifies the entry. The preferred language
    // is not stored first: a search that took the first match would return 7 for name 5 and 6 for
    // name 6.
    b.add(10, 5, 0x407, {7, 0})
        .add(10, 5, 0x409, {9, 0})
        .add(10, 6, 0x407, {6, 0})
        .add(10, 6, 0x000, {1, 0})
        .add(10, 6, 0x409, {2, 0})
        .add(u"CUSTOM", u"Thing", 0x409, {3, 0});
    testModule m(b);
    ASSERT_NE(m.instance, nullptr);

    // US English before other languages, neutral before both.
    EXPECT_EQ(firstWord(m.instance, FindResourceW(m.instance, MAKEINTRESOURCEW(5), RT_RCDATA)), 9);
    EXPECT_EQ(firstWord(m.instance, FindResourceW(m.instance, MAKEINTRESOURCEW(6), RT_RCDATA)), 1);
    // FindResourceExW takes the type before the name, the reverse of FindResourceW, and an
    // explicit language selects exactly that entry.
    EXPECT_EQ(firstWord(m.instance, FindResourceExW(m.instance, RT_RCDATA, MAKEINTRESOURCEW(5), 0x407)), 7);
    // No entry has language 0x40C, and the lookup must not fall back to another one.
    EXPECT_EQ(FindResourceExW(m.instance, RT_RCDATA, MAKEINTRESOURCEW(5), 0x40C), nullptr);
    // "#n" names the ordinal n; string names ignore ASCII case.
    EXPECT_EQ(firstWord(m.instance, FindResourceW(m.instance, u"#5", u"#10")), 9);
    EXPECT_EQ(firstWord(m.instance, FindResourceW(m.instance, u"thing", u"Custom")), 3);
    // Trailing characters after the digits keep the text from naming an ordinal.
    EXPECT_EQ(FindResourceW(m.instance, u"#5x", RT_RCDATA), nullptr);
    // The name exists, but under the type CUSTOM; name and type must match together.
    EXPECT_EQ(FindResourceW(m.instance, u"Thing", RT_RCDATA), nullptr);
    EXPECT_EQ(FindResourceW(m.instance, MAKEINTRESOURCEW(5), RT_STRING), nullptr);
    EXPECT_EQ(FindResourceW(m.instance, nullptr, RT_RCDATA), nullptr);
    EXPECT_EQ(SizeofResource(m.instance, FindResourceW(m.instance, MAKEINTRESOURCEW(6), RT_RCDATA)), 2u);
}

TEST(resourceLookup, staleAndForeignHandles)
{
    resImage::builder b;
    b.add(10, 1, 0x409, {1, 2, 3});
    // Both modules hold the same bytes, so nothing but the handles can tell their resources apart.
    testModule first(b), second(b);
    HRSRC found = FindResourceW(first.instance, MAKEINTRESOURCEW(1), RT_RCDATA);
    ASSERT_NE(found, nullptr);
    // A resource handle belongs to its own module.
    EXPECT_EQ(LoadResource(second.instance, found), nullptr);
    EXPECT_EQ(SizeofResource(second.instance, found), 0u);
    EXPECT_EQ(LoadResource(nullptr, found), nullptr);
    // A value next to a real handle is not itself a handle.
    EXPECT_EQ(LoadResource(first.instance, reinterpret_cast<HRSRC>(reinterpret_cast<uintptr_t>(found) + 1)),
              nullptr);

    EXPECT_TRUE(unregisterResourceModule(first.instance));
    // The second call must report that the module is already gone.
    EXPECT_FALSE(unregisterResourceModule(first.instance));
    EXPECT_EQ(FindResourceW(first.instance, MAKEINTRESOURCEW(1), RT_RCDATA), nullptr);
    EXPECT_EQ(LoadResource(first.instance, found), nullptr);
    // A handle of another kind names no module.
    EXPECT_EQ(FindResourceW(reinterpret_cast<HINSTANCE>(uintptr_t(0x1234)), MAKEINTRESOURCEW(1), RT_RCDATA),
              nullptr);
    // Slots are reused under a new generation: the old handle stays dead.
    testModule third(b);
    EXPECT_NE(third.instance, first.instance);
    EXPECT_EQ(FindResourceW(first.instance, MAKEINTRESOURCEW(1), RT_RCDATA), nullptr);
    // This module was unregistered by hand above, so its destructor is left with null instead of
    // the dead handle.
    first.instance = nullptr;
}

TEST(resourceStrings, bufferRules)
{
    resImage::builder b;
    // Type 6 is RT_STRING. Block 2, with ids 16 to 31, is left out on purpose: id 17 has no block
    // at all, while id 2 has a block but an empty string.
    b.add(6, 1, 0x409, resImage::stringBlock({u"", u"Hello", u"", u"x"}))     // ids 0-15
        .add(6, 3, 0x409, resImage::stringBlock({u"", u"", u"Thirty-four"})); // ids 32-47
    testModule m(b);
    ASSERT_NE(m.instance, nullptr);

    // The result counts the copied units without the terminator.
    struct stringCase {
        UINT id;
        int bufferMax;
        int result;
        std::u16string text;
    };
    // At most bufferMax - 1 units are copied: with 5, "Hello" becomes "Hell" and the result is 4;
    // with 1 there is room for the terminator alone. Id 0x10001 must not be cut to 16 bits, which
    // would find string 1.
    const stringCase cases[] = {
        {1, 100, 5, u"Hello"},
        {1, 6, 5, u"Hello"},
        {1, 5, 4, u"Hell"},
        {1, 2, 1, u"H"},
        {1, 1, 0, u""},
        {3, 100, 1, u"x"},
        {34, 100, 11, u"Thirty-four"},
        {0, 100, 0, u""},
        {2, 100, 0, u""},
        {17, 100, 0, u""},
        {0x10000 + 1, 100, 0, u""},
    };
    for (const stringCase& c : cases) {
        WCHAR buffer[101]; // one more than the largest bufferMax, to see overruns
        // The filler shows whether a terminator was written even when the string is empty or
        // missing.
        std::fill(std::begin(buffer), std::end(buffer), u'?');
        EXPECT_EQ(LoadStringW(m.instance, c.id, buffer, c.bufferMax), c.result) << c.id << "/" << c.bufferMax;
        EXPECT_EQ(std::u16string(buffer), c.text) << c.id << "/" << c.bufferMax;
        EXPECT_EQ(buffer[c.bufferMax], u'?') << "wrote past the buffer";
    }

    // Size 0: a read-only pointer to the string, not terminated.
    LPCWSTR text = nullptr;
    // In this form the buffer argument is the address of a pointer variable, which receives the
    // string's position; hence the cast. Id 34 is 2 * 16 + 2, the third string of block 3.
    EXPECT_EQ(LoadStringW(m.instance, 34, reinterpret_cast<LPWSTR>(&text), 0), 11);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text, 11), u"Thirty-four");
    // A null buffer with a size other than 0 yields 0, and so does a null instance even in the
    // pointer form.
    EXPECT_EQ(LoadStringW(m.instance, 1, nullptr, 10), 0);
    EXPECT_EQ(LoadStringW(nullptr, 1, reinterpret_cast<LPWSTR>(&text), 0), 0);
}

TEST(resourceAccelerators, tableEndsAtTheMarkedEntry)
{
    bytes table;
    // Three entries of four words. 0x83 is FVIRTKEY and FNOINVERT with the 0x80 end mark, so the
    // table stops at Y and the Z entry after it must not be loaded.
    for (int w : {0x09, int('X'), 1, 0, 0x83, int('Y'), 2, 0, 0x01, int('Z'), 3, 0})
        resImage::put16(table, w);
    resImage::builder b;
    b.add(9, 1, 0x409, table);
    testModule m(b);
    HACCEL accel = LoadAcceleratorsW(m.instance, MAKEINTRESOURCEW(1));
    ASSERT_NE(accel, nullptr);
    ACCEL entries[3] = {};
    ASSERT_EQ(CopyAcceleratorTableW(accel, nullptr, 0), 2);
    // The copy stops at the caller's capacity; the zero in the second entry proves that it was
    // left untouched.
    EXPECT_EQ(CopyAcceleratorTableW(accel, entries, 1), 1);
    EXPECT_EQ(entries[1].cmd, 0);
    ASSERT_EQ(CopyAcceleratorTableW(accel, entries, 3), 2);
    EXPECT_EQ(entries[0].fVirt, FVIRTKEY | FCONTROL);
    EXPECT_EQ(entries[1].fVirt, FVIRTKEY | FNOINVERT);
    EXPECT_EQ(entries[1].key, 'Y');
    EXPECT_EQ(entries[1].cmd, 2);
    EXPECT_TRUE(DestroyAcceleratorTable(accel));
    // Once destroyed, the handle is refused here and counts no entries below.
    EXPECT_FALSE(DestroyAcceleratorTable(accel));
    EXPECT_EQ(CopyAcceleratorTableW(accel, nullptr, 0), 0);
}

TEST(resourceIcons, choosesTheImageForSizeAndDepth)
{
    // Each image is one colour, so the chosen one shows.
    resImage::builder b;
    // The lowest digit of the colour is the icon's id. All four images are really 32-bit, though
    // the group calls two of them 4 and 8 bits deep, so the choice has to follow the group's
    // fields.
    b.add(3, 1, 0x409, resImage::solidIcon(16, 0xFF000001))
        .add(3, 2, 0x409, resImage::solidIcon(32, 0xFF000002))
        .add(3, 3, 0x409, resImage::solidIcon(32, 0xFF000003))
        .add(3, 4, 0x409, resImage::solidIcon(48, 0xFF000004))
        .add(14, 9, 0x409, resImage::iconGroup({{16, 4, 1}, {32, 8, 2}, {32, 32, 3}, {48, 32, 4}}));
    testModule m(b);

    struct choice {
        int size, bits;
        uint32_t colour;
    };
    // Size is decided before depth. A wish of 40 at 8 bits takes the 48-pixel image, although that
    // is 32 bits deep, and 16 at 32 bits takes the 4-bit image, the only one of its size.
    const choice cases[] = {
        {32, 32, 3}, {32, 8, 2}, {32, 4, 2},  // nearest deeper depth
        {24, 32, 3}, {40, 8, 4}, {64, 32, 4}, // larger size first, else the largest
        {16, 32, 1}, {8, 1, 1},
    };
    for (const choice& c : cases) {
        HICON icon = loadIconImage(m.instance, MAKEINTRESOURCEW(9), c.size, c.bits);
        iconImage image;
        ASSERT_TRUE(getIconImage(icon, &image)) << c.size << "x" << c.bits;
        EXPECT_EQ(image.pixels[0], 0xFF000000u | c.colour) << c.size << "x" << c.bits;
        DestroyIcon(icon);
    }
    HICON icon = LoadIconW(m.instance, MAKEINTRESOURCEW(9));
    iconImage image;
    ASSERT_TRUE(getIconImage(icon, &image));
    // The default icon is the one a wish for 32 pixels at 32 bits would get.
    EXPECT_EQ(image.pixels[0], 0xFF000003u);
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_FALSE(getIconImage(icon, &image));
    // Name 1 exists under type 3, but LoadIconW searches the groups, type 14.
    EXPECT_EQ(LoadIconW(m.instance, MAKEINTRESOURCEW(1)), nullptr); // an image, not a group
}

TEST(resourceIcons, maskAndAlpha)
{
    // 1 bit per pixel, 2x2: palette black and white, colours 0 1 / 1 0
    // (stored bottom row first), mask clears the top-right pixel.
    bytes rows = {0x80, 0, 0, 0, 0x40, 0, 0, 0};
    bytes mask = {0x00, 0, 0, 0, 0x40, 0, 0, 0};
    // The stored height of 4 covers two colour rows and two mask rows.
    bytes mono = resImage::dib(2, 4, 1, {0x000000, 0xFFFFFF}, rows, mask);
    // 32 bits, 1x2: with alpha it is kept; with none the mask decides.
    bytes alphaRows, noAlphaRows;
    // The first value is the bottom row. One pixel has alpha 0x80, which is enough for the stored
    // alpha to be used and the mask ignored.
    for (uint32_t p : {0x80112233u, 0x00445566u})
        resImage::put32(alphaRows, p);
    for (uint32_t p : {0x00112233u, 0x00445566u})
        resImage::put32(noAlphaRows, p);
    bytes twoMaskRows = {0x80, 0, 0, 0, 0x00, 0, 0, 0}; // bottom row transparent
    resImage::builder b;
    // Type 3 holds the images and type 14 the groups; each group names the image with its own
    // number.
    b.add(3, 1, 0x409, mono)
        .add(3, 2, 0x409, resImage::dib(1, 4, 32, {}, alphaRows, twoMaskRows))
        .add(3, 3, 0x409, resImage::dib(1, 4, 32, {}, noAlphaRows, twoMaskRows))
        .add(14, 1, 0x409, resImage::iconGroup({{2, 1, 1}}))
        .add(14, 2, 0x409, resImage::iconGroup({{1, 32, 2}}))
        .add(14, 3, 0x409, resImage::iconGroup({{1, 32, 3}}));
    testModule m(b);

    struct iconCase {
        int group;
        std::vector<uint32_t> pixels; // top row first
    };
    // In group 3 the mask clears the bottom pixel and the top one becomes opaque. Masked pixels
    // keep their colour under alpha 0, as the 0x00FFFFFF in group 1 shows.
    const iconCase cases[] = {
        {1, {0xFF000000, 0x00FFFFFF, 0xFFFFFFFF, 0xFF000000}},
        {2, {0x00445566, 0x80112233}},
        {3, {0xFF445566, 0x00112233}},
    };
    for (const iconCase& c : cases) {
        HICON icon = LoadIconW(m.instance, MAKEINTRESOURCEW(c.group));
        iconImage image;
        ASSERT_TRUE(getIconImage(icon, &image)) << c.group;
        // The counts must agree before a range of that length is read from the image.
        ASSERT_EQ(size_t(image.width) * image.height, c.pixels.size());
        EXPECT_EQ(std::vector<uint32_t>(image.pixels, image.pixels + c.pixels.size()), c.pixels) << c.group;
        DestroyIcon(icon);
    }
}

TEST(resourceBitmaps, rowOrderPaddingAndPalettes)
{
    // 24 bits, 3x2: rows of 9 bytes padded to 12.
    bytes rows24;
    // A 24-bit pixel is stored blue first: 0x010203 becomes the bytes 3, 2, 1.
    auto bgr = [](bytes& out, uint32_t rgb) {
        out.insert(out.end(), {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16)});
    };
    for (uint32_t p : {0x010203u, 0x040506u, 0x070809u})
        bgr(rows24, p);
    // The filler is not zero, so a decoder that took padding for pixels would give wrong colours.
    rows24.insert(rows24.end(), 3, 0xEE);
    for (uint32_t p : {0x0A0B0Cu, 0x0D0E0Fu, 0x101112u})
        bgr(rows24, p);
    rows24.insert(rows24.end(), 3, 0xEE);
    // 4 bits, 3x1, two palette entries used; index 5 lies past them.
    bytes rows4 = {0x10, 0x50, 0, 0};

    resImage::builder b;
    b.add(2, 1, 0x409, resImage::dib(3, 2, 24, {}, rows24))     // bottom row first
        .add(2, 2, 0x409, resImage::dib(3, -2, 24, {}, rows24)) // top row first
        .add(2, 3, 0x409, resImage::dib(3, 1, 4, {0xAA0000, 0x00BB00}, rows4, {}, 2));
    testModule m(b);

    struct bitmapCase {
        int name;
        int width, height;
        std::vector<uint32_t> pixels;
    };
    const bitmapCase cases[] = {
        {1, 3, 2, {0x0A0B0C, 0x0D0E0F, 0x101112, 0x010203, 0x040506, 0x070809}},
        {2, 3, 2, {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112}},
        {3, 3, 1, {0x00BB00, 0xAA0000, 0x000000}},
    };
    for (const bitmapCase& c : cases) {
        decodedBitmap bitmap;
        ASSERT_TRUE(decodeBitmapResource(m.instance, MAKEINTRESOURCEW(c.name), &bitmap)) << c.name;
        EXPECT_EQ(bitmap.width, c.width);
        EXPECT_EQ(bitmap.height, c.height);
        EXPECT_EQ(bitmap.pixels, c.pixels) << c.name;
    }

    HBITMAP loaded = LoadBitmapW(m.instance, MAKEINTRESOURCEW(2));
    ASSERT_NE(loaded, nullptr);
    uint32_t pixels[6] = {};
    // Six pixels of four bytes make 24 bytes, so the loaded bitmap is 32 bits deep, with its top
    // row first.
    EXPECT_EQ(GetBitmapBits(loaded, sizeof pixels, pixels), LONG(sizeof pixels));
    EXPECT_EQ(std::vector<uint32_t>(pixels, pixels + 6), cases[1].pixels);
    EXPECT_TRUE(DeleteObject(loaded));
    EXPECT_EQ(LoadBitmapW(m.instance, MAKEINTRESOURCEW(7)), nullptr);
}

TEST(resourceMenus, nestedPopupsAndSeparators)
{
    bytes menu = {0, 0, 0, 0};
    // A popup has no id word; its text follows the flags directly, and its items come next.
    auto item = [&menu](uint16_t flags, uint16_t id, const std::u16string& text) {
        resImage::put16(menu, flags);
        if (!(flags & menuResourcePopup))
            resImage::put16(menu, id);
        resImage::putText(menu, text);
    };
    item(menuResourcePopup, 0, u"File");
    item(0, 10, u"Open");
    item(0, 0, u""); // separator
    // Recent is the last item in File, so the end mark on None closes Recent's level and File's
    // together, and Quit is back at the top level.
    item(menuResourcePopup | menuResourceEnd, 0, u"Recent");
    item(menuResourceEnd | menuResourceGrayed, 11, u"None");
    item(menuResourceEnd, 12, u"Quit");

    menuResource parsed;
    ASSERT_TRUE(parseMenuResource(menu.data(), menu.size(), &parsed));
    ASSERT_EQ(parsed.items.size(), 2u);
    const menuResourceItem& file = parsed.items[0];
    EXPECT_EQ(file.text, u"File");
    ASSERT_EQ(file.items.size(), 3u);
    EXPECT_EQ(file.items[0].id, 10);
    EXPECT_EQ(file.items[1].id, 0);
    EXPECT_EQ(file.items[1].text, u"");
    ASSERT_EQ(file.items[2].items.size(), 1u);
    // The parser keeps the end mark in the flags instead of removing it.
    EXPECT_EQ(file.items[2].items[0].flags, menuResourceEnd | menuResourceGrayed);
    EXPECT_EQ(parsed.items[1].text, u"Quit");
    EXPECT_EQ(parsed.items[1].id, 12);

    // Cut anywhere, the menu is incomplete.
    for (size_t size = 0; size < menu.size(); ++size)
        EXPECT_FALSE(parseMenuResource(menu.data(), size, &parsed)) << size;
}

} // namespace
