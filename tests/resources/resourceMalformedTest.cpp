// Malformed resource images and entries: registration or the lookup fails
// cleanly, and nothing is read outside the image (run under ASan). The
// program's own image is cut at every length and has its bytes changed one
// by one, and every loader is run on whatever still registers.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/resources/embeddedResources.h"
#include "platform/resources/resourceModule.h"
#include "platform/resources/resources.h"
#include "tests/resources/exerciseResourceLoaders.h"
#include "tests/resources/resImageBuilder.h"

namespace {

using resImage::bytes;

TEST(resourceMalformed, badImagesDoNotRegister)
{
    auto withEntry = [](auto edit) {
        resImage::builder b;
        b.add(10, 1, 0x409, {1, 2, 3, 4});
        edit(b.image);
        return b.image;
    };
    auto set32 = [](bytes& image, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            image[at + i] = uint8_t(v >> (8 * i));
    };
    // The second entry starts at 32: data size at 32, header size at 36,
    // type at 40, name at 44, language at 54, data at 64.
    struct badImage {
        const char* what;
        bytes image;
    };
    const badImage cases[] = {
        {"empty", {}},
        {"shorter than one header", bytes(20, 0)},
        {"no leading empty entry",
         [] {
             resImage::builder b;
             b.add(10, 1, 0x409, {1});
             return bytes(b.image.begin() + 32, b.image.end());
         }()},
        {"leading entry with data", withEntry([&](bytes& i) { set32(i, 0, 4); })},
        {"data past the end", withEntry([&](bytes& i) { set32(i, 32, 5); })},
        {"huge data size", withEntry([&](bytes& i) { set32(i, 32, 0xFFFFFFF0u); })},
        {"header size below its fields", withEntry([&](bytes& i) { set32(i, 36, 20); })},
        {"header size past the end", withEntry([&](bytes& i) { set32(i, 36, 0x7FFFFFFF); })},
        {"header size too small for a name", withEntry([&](bytes& i) { set32(i, 36, 6); })},
        {"unterminated type name",
         [] {
             resImage::builder b;
             b.add(u"ABCDEFGHIJKLMNOP", 1, 0x409, {});
             bytes image(b.image.begin(), b.image.end());
             // Fill the header up to its end with letters.
             for (size_t at = 40; at < image.size(); at += 2)
                 image[at] = 'A', image[at + 1] = 0;
             return image;
         }()},
        {"trailing bytes", withEntry([](bytes& i) {
             i.insert(i.end(), {0, 0});
         })},
        {"trailing partial entry", withEntry([](bytes& i) { i.insert(i.end(), 12, 0); })},
    };
    for (const badImage& c : cases) {
        HINSTANCE instance = registerResourceModule(c.image.data(), c.image.size());
        EXPECT_EQ(instance, nullptr) << c.what;
        unregisterResourceModule(instance);
    }
    EXPECT_EQ(registerResourceModule(nullptr, 0), nullptr);

    // The untouched image registers, also without the last entry's padding.
    bytes good = withEntry([](bytes&) {});
    HINSTANCE instance = registerResourceModule(good.data(), good.size());
    EXPECT_NE(instance, nullptr);
    unregisterResourceModule(instance);
    resImage::builder odd;
    odd.add(10, 1, 0x409, {1, 2, 3});
    instance = registerResourceModule(odd.image.data(), odd.image.size() - 1);
    EXPECT_NE(instance, nullptr);
    EXPECT_EQ(SizeofResource(instance, FindResourceW(instance, MAKEINTRESOURCEW(1), RT_RCDATA)), 3u);
    unregisterResourceModule(instance);
}

TEST(resourceMalformed, badEntriesFailTheirLoader)
{
    bytes shortBlock = resImage::stringBlock({u"ok"});
    shortBlock.resize(shortBlock.size() - 2); // 15 lengths only
    bytes longString = resImage::stringBlock({u"ok"});
    longString[6] = 40; // the second string claims 40 units
    bytes noLastAccel = {0x01, 0, 'A', 0, 1, 0, 0, 0};
    bytes shortAccel = {0x81, 0, 'A', 0, 1, 0};
    bytes group = resImage::iconGroup({{16, 32, 1}});
    bytes groupPastEnd = group;
    groupPastEnd[4] = 2;
    bytes groupWrongType = group;
    groupWrongType[2] = 2; // a cursor group
    bytes icon = resImage::solidIcon(16, 0xFF0000FF);
    bytes iconNoMask(icon.begin(), icon.end() - 4);
    bytes iconOddHeight = icon;
    iconOddHeight[8] = 31;
    bytes iconPng = icon;
    iconPng[16] = 5; // BI_PNG compression
    bytes bitmap16 = resImage::dib(1, 1, 16, {}, {0, 0, 0, 0});
    bytes bitmapBigPalette = resImage::dib(1, 1, 1, {0, 0, 0}, {0, 0, 0, 0}, {}, 3);
    bytes bitmapShortRows = resImage::dib(4, 4, 24, {}, bytes(47, 0));
    bytes bitmapHuge = resImage::dib(100000, 1, 1, {0, 0}, bytes(12500, 0));
    bytes bitmapSmallHeader = resImage::dib(1, 1, 24, {}, {1, 2, 3, 0});
    bitmapSmallHeader[0] = 12;
    bytes deepMenu = {0, 0, 0, 0};
    for (int i = 0; i < 20; ++i)
        deepMenu.insert(deepMenu.end(), {0x10, 0, 'x', 0, 0, 0});
    bytes menuEx = {1, 0, 4, 0, 0, 0, 0, 0};
    bytes menuBarPastEnd = {102, 0, 3, 0};
    menuBarPastEnd.resize(4 + 2 * 14, 0);

    resImage::builder b;
    b.add(6, 1, 0x409, shortBlock)
        .add(6, 2, 0x409, longString)
        .add(9, 1, 0x409, noLastAccel)
        .add(9, 2, 0x409, shortAccel)
        .add(9, 3, 0x409, {})
        .add(14, 1, 0x409, groupPastEnd)
        .add(14, 2, 0x409, groupWrongType)
        .add(14, 3, 0x409, resImage::iconGroup({{16, 32, 9}})) // no icon 9
        .add(14, 4, 0x409, resImage::iconGroup({{16, 32, 4}}))
        .add(3, 4, 0x409, iconNoMask)
        .add(14, 5, 0x409, resImage::iconGroup({{16, 32, 5}}))
        .add(3, 5, 0x409, iconOddHeight)
        .add(14, 6, 0x409, resImage::iconGroup({{16, 32, 6}}))
        .add(3, 6, 0x409, iconPng)
        .add(2, 1, 0x409, bitmap16)
        .add(2, 2, 0x409, bitmapBigPalette)
        .add(2, 3, 0x409, bitmapShortRows)
        .add(2, 4, 0x409, bitmapHuge)
        .add(2, 5, 0x409, bitmapSmallHeader)
        .add(4, 1, 0x409, deepMenu)
        .add(4, 2, 0x409, menuEx)
        .add(10, 1, 0x409, menuBarPastEnd);
    HINSTANCE instance = registerResourceModule(b.image.data(), b.image.size());
    ASSERT_NE(instance, nullptr);

    WCHAR text[10];
    EXPECT_EQ(LoadStringW(instance, 0, text, 10), 0);
    EXPECT_EQ(LoadStringW(instance, 16, text, 10), 0);
    for (int name = 1; name <= 3; ++name)
        EXPECT_EQ(LoadAcceleratorsW(instance, MAKEINTRESOURCEW(name)), nullptr) << "accelerators " << name;
    for (int name = 1; name <= 6; ++name)
        EXPECT_EQ(LoadIconW(instance, MAKEINTRESOURCEW(name)), nullptr) << "icon " << name;
    decodedBitmap decoded;
    for (int name = 1; name <= 5; ++name)
        EXPECT_FALSE(decodeBitmapResource(instance, MAKEINTRESOURCEW(name), &decoded)) << "bitmap " << name;
    menuResource menu;
    EXPECT_FALSE(loadMenuResource(instance, MAKEINTRESOURCEW(1), &menu));
    EXPECT_FALSE(loadMenuResource(instance, MAKEINTRESOURCEW(2), &menu));
    menuBarResource bar;
    EXPECT_FALSE(loadMenuBarResource(instance, MAKEINTRESOURCEW(1), &bar));
    unregisterResourceModule(instance);
}

TEST(resourceMalformed, programImageCutAtEveryLength)
{
    // Each cut gets its own exact-size copy, so ASan sees any read past it.
    size_t registered = 0;
    for (size_t size = 0; size < pellandorResourcesSize; ++size) {
        std::vector<uint8_t> cut(pellandorResources, pellandorResources + size);
        HINSTANCE instance = registerResourceModule(cut.data(), cut.size());
        if (!instance)
            continue;
        ++registered; // a cut at an entry's end leaves a shorter, sound image
        exerciseEveryLoader(instance);
        unregisterResourceModule(instance);
    }
    EXPECT_GT(registered, 0u);
}

TEST(resourceMalformed, programImageWithBytesChanged)
{
    // Changed: every byte of every entry's header, three ways, and each of
    // the first 48 bytes of its data (a small entry's fields, an icon
    // image's DIB header), flipped. The rest of an icon is only colours.
    std::vector<resourceEntry> entries;
    ASSERT_TRUE(indexResourceImage({pellandorResources, pellandorResourcesSize}, &entries));
    struct change {
        size_t at;
        std::vector<uint8_t> masks;
    };
    std::vector<change> changes;
    size_t start = 32;
    for (const resourceEntry& e : entries) {
        for (size_t at = start; at < e.dataOffset; ++at)
            changes.push_back({at, {0x01, 0x80, 0xFF}});
        for (size_t at = e.dataOffset; at < e.dataOffset + std::min<size_t>(e.dataSize, 48); ++at)
            changes.push_back({at, {0xFF}});
        start = alignTo4(e.dataOffset + e.dataSize);
    }
    std::vector<uint8_t> image(pellandorResources, pellandorResources + pellandorResourcesSize);
    for (const change& c : changes) {
        uint8_t saved = image[c.at];
        for (uint8_t mask : c.masks) {
            image[c.at] = uint8_t(saved ^ mask);
            HINSTANCE instance = registerResourceModule(image.data(), image.size());
            if (instance)
                exerciseEveryLoader(instance);
            unregisterResourceModule(instance);
        }
        image[c.at] = saved;
    }
}

} // namespace
