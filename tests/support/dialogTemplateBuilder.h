// Builds standard dialog templates byte by byte for the tests: a header
// with its menu, class, title and optional font, then items with class and
// title as ordinals or names and creation data of a chosen length. Also the
// table of every field form a reader or a walker has to get past.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/resources/resImageBuilder.h"

// A menu, class or title field: an ordinal, or a string ("" for an empty one).
struct templateField {
    bool ordinal = false;
    uint16_t value = 0;
    std::u16string text;

    static templateField number(uint16_t v) { return templateField{true, v, {}}; }
    static templateField name(std::u16string t) { return templateField{false, 0, std::move(t)}; }
    void write(resImage::bytes& out) const
    {
        if (ordinal) {
            resImage::put16(out, 0xFFFF);
            resImage::put16(out, value);
        } else {
            resImage::putText(out, text);
        }
    }
};

struct templateItem {
    uint32_t style = WS_CHILD | WS_VISIBLE;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 10, cy = 10;
    uint16_t id = 0;
    templateField windowClass = templateField::number(dialogClassStatic);
    templateField title;
    // The creation data, count word first: empty for the count word 0
    // alone, else n bytes in all (see creationData).
    std::vector<uint8_t> creation;
};

struct templateHeader {
    uint32_t style = WS_POPUP | WS_CAPTION | DS_SETFONT;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 100, cy = 80;
    templateField menu;
    templateField windowClass;
    templateField title = templateField::name(u"Test dialog");
    uint16_t points = 8;
    std::u16string typeface = u"MS Shell Dlg";
};

// Creation data of n bytes in all (count word included), filled with n:
// bytes a reader would take for fields if it skipped them wrongly.
inline std::vector<uint8_t> creationData(uint16_t n)
{
    std::vector<uint8_t> data(n, uint8_t(n));
    if (n >= 2) {
        data[0] = uint8_t(n);
        data[1] = uint8_t(n >> 8);
    }
    return data;
}

inline resImage::bytes dialogTemplate(const templateHeader& header, const std::vector<templateItem>& items)
{
    using namespace resImage;
    bytes out;
    put32(out, header.style);
    put32(out, header.exStyle);
    put16(out, uint32_t(items.size()));
    put16(out, uint16_t(header.x));
    put16(out, uint16_t(header.y));
    put16(out, uint16_t(header.cx));
    put16(out, uint16_t(header.cy));
    header.menu.write(out);
    header.windowClass.write(out);
    header.title.write(out);
    if (header.style & DS_SETFONT) {
        put16(out, header.points);
        putText(out, header.typeface);
    }
    for (const templateItem& item : items) {
        pad4(out);
        put32(out, item.style);
        put32(out, item.exStyle);
        put16(out, uint16_t(item.x));
        put16(out, uint16_t(item.y));
        put16(out, uint16_t(item.cx));
        put16(out, uint16_t(item.cy));
        put16(out, item.id);
        item.windowClass.write(out);
        item.title.write(out);
        if (item.creation.empty())
            put16(out, 0);
        else
            out.insert(out.end(), item.creation.begin(), item.creation.end());
    }
    return out;
}

// Every field form there is to get past: header menu and class as
// ordinal, name or empty, with and without a font, items' creation data of
// count 0, 2 and n (odd n too). The items of a case each carry
// creationData(creationLength), or none for 0.
struct fieldFormCase {
    const char* name;
    templateHeader header;
    uint16_t creationLength;
};

inline std::vector<fieldFormCase> fieldFormCases()
{
    templateHeader ordinals;
    ordinals.menu = templateField::number(0x4242);
    ordinals.windowClass = templateField::number(0x0123);
    templateHeader names;
    names.menu = templateField::name(u"MENUNAME");
    names.windowClass = templateField::name(u"someclass");
    names.title = templateField::name(u"");
    templateHeader noFont;
    noFont.style = WS_POPUP | WS_CAPTION;
    noFont.typeface = u"never written";
    return {
        {"empty fields", templateHeader{}, 0},
        {"ordinal menu and class", ordinals, 0},
        {"named menu and class, empty title", names, 2},
        {"no DS_SETFONT", noFont, 0},
        {"creation data of 6 bytes", templateHeader{}, 6},
        {"creation data of 7 bytes", names, 7},
        {"creation data of 12 bytes", names, 12},
    };
}
