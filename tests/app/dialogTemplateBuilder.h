// Builds standard dialog templates byte by byte for the layout tests: a
// header with its menu, class, title and optional font, then items with
// class and title as ordinals or names and creation data of a chosen count.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/resources/resImageBuilder.h"

struct templateField {
    bool ordinal = false;
    uint16_t value = 0;
    std::u16string text;

    static templateField number(uint16_t v) { return templateField{true, v, {}}; }
    static templateField name(std::u16string t) { return templateField{false, 0, std::move(t)}; }
    static templateField none() { return templateField{}; }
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
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint16_t id = 0;
    templateField windowClass = templateField::number(dialogClassStatic);
    templateField title;
    // The creation data's count: 0 is the count word alone, n > 0 makes the
    // field n bytes long, count word included.
    uint16_t creationCount = 0;
};

struct templateHeader {
    uint32_t style = WS_POPUP | WS_CAPTION | DS_SETFONT;
    uint32_t exStyle = 0;
    int16_t cx = 150, cy = 150;
    templateField menu;
    templateField windowClass;
    templateField title = templateField::name(u"Layout test");
    uint16_t points = 8;
    std::u16string typeface = u"MS Shell Dlg";
};

inline resImage::bytes dialogTemplate(const templateHeader& header, const std::vector<templateItem>& items)
{
    using namespace resImage;
    bytes out;
    put32(out, header.style);
    put32(out, header.exStyle);
    put16(out, uint32_t(items.size()));
    put16(out, 0);
    put16(out, 0);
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
        put32(out, 0);
        put16(out, uint16_t(item.x));
        put16(out, uint16_t(item.y));
        put16(out, uint16_t(item.cx));
        put16(out, uint16_t(item.cy));
        put16(out, item.id);
        item.windowClass.write(out);
        item.title.write(out);
        put16(out, item.creationCount);
        // Filler a reader would take for fields if it skipped wrongly.
        for (int i = 2; i < item.creationCount; ++i) {
            out.push_back(0xFF);
        }
    }
    return out;
}
