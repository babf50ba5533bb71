// Reads a standard dialog template (header and items) into plain structs,
// so that tests can compare every field, independently of the window
// system's own reader. Says where a template that does not fit ends.
#pragma once

#include <ostream>
#include <vector>

#include "platform/resources/resourceBytes.h"

struct dialogItemFields {
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, width = 0, height = 0;
    uint16_t id = 0;
    resourceName windowClass;
    resourceName title;
    uint16_t creationDataSize = 0;
    size_t offset = 0; // where the item starts in the template
};

struct dialogTemplateFields {
    uint32_t style = 0;
    uint32_t exStyle = 0;
    uint16_t itemCount = 0;
    int16_t x = 0, y = 0, width = 0, height = 0;
    resourceName menu;
    resourceName windowClass;
    resourceName caption;
    uint16_t pointSize = 0;
    std::u16string typeface;
    std::vector<dialogItemFields> items;
    size_t end = 0; // offset just past the last item
};

enum class templateRead {
    whole,        // header and every item read
    headerCut,    // the fixed part of the header is cut short
    headerFields, // the menu, class, caption or font runs past the end
    itemCut,      // an item's fixed part or its fields run past the end
    creationCut,  // an item's creation data runs past the end
};

// How a test failure shows a result.
inline void PrintTo(templateRead r, std::ostream* out)
{
    const char* names[] = {"whole", "header cut short", "header fields cut short", "item cut short",
                           "creation data cut short"};
    *out << names[size_t(r)];
}

inline templateRead readDialogTemplate(const resourceBytes& bytes, dialogTemplateFields* t)
{
    uint16_t w[5] = {};
    if (!bytes.read32(0, &t->style) || !bytes.read32(4, &t->exStyle))
        return templateRead::headerCut;
    for (int i = 0; i < 5; ++i)
        if (!bytes.read16(8 + 2 * size_t(i), &w[i]))
            return templateRead::headerCut;
    t->itemCount = w[0];
    t->x = int16_t(w[1]), t->y = int16_t(w[2]), t->width = int16_t(w[3]), t->height = int16_t(w[4]);
    size_t at = 18;
    if (!t->menu.read(bytes, at, &at) || !t->windowClass.read(bytes, at, &at) || !t->caption.read(bytes, at, &at))
        return templateRead::headerFields;
    if (t->style & 0x40) {
        if (!bytes.read16(at, &t->pointSize) || !bytes.readString(at + 2, &t->typeface, &at))
            return templateRead::headerFields;
    }
    for (uint16_t i = 0; i < t->itemCount; ++i) {
        dialogItemFields item;
        at = alignTo4(at);
        item.offset = at;
        uint16_t v[5] = {};
        if (!bytes.read32(at, &item.style) || !bytes.read32(at + 4, &item.exStyle))
            return templateRead::itemCut;
        for (int k = 0; k < 5; ++k)
            if (!bytes.read16(at + 8 + 2 * size_t(k), &v[k]))
                return templateRead::itemCut;
        item.x = int16_t(v[0]), item.y = int16_t(v[1]), item.width = int16_t(v[2]), item.height = int16_t(v[3]);
        item.id = v[4];
        at += 18;
        if (!item.windowClass.read(bytes, at, &at) || !item.title.read(bytes, at, &at))
            return templateRead::itemCut;
        if (!bytes.read16(at, &item.creationDataSize))
            return templateRead::itemCut;
        at += item.creationDataSize == 0 ? 2 : item.creationDataSize;
        if (at > bytes.size)
            return templateRead::creationCut;
        t->items.push_back(std::move(item));
    }
    t->end = at;
    return templateRead::whole;
}
