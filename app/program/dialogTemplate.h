// Reads a standard (not extended) dialog template into plain records: the
// header, and for each item its fixed part with its class and title
// fields. Every read is bounded by the template's size and makes no
// assumption beyond 2-byte alignment; the layout code works on the records.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/platform.h"

// A menu, class, title or typeface field: an ordinal (0xFFFF then the
// ordinal, 4 bytes) or a zero-terminated UTF-16 name.
struct dialogTemplateField {
    bool isOrdinal = false;
    WORD ordinal = 0;
    wideString name;  // empty for an ordinal
};

struct dialogTemplateItem {
    DLGITEMTEMPLATE fixed{};  // a copy of the item's fixed part
    dialogTemplateField classField;
    dialogTemplateField titleField;
};

struct dialogTemplateRecords {
    DLGTEMPLATE header{};
    std::vector<dialogTemplateItem> items;
    // False when the template ends before its last item does; `items` then
    // holds the ones read in full.
    bool complete = false;
};

// Reads the field at `offset`; returns the offset just past it, or 0 when
// the field runs past `size`.
size_t readDialogTemplateField(const BYTE* base, size_t size, size_t offset,
                               dialogTemplateField* field);

// False when not even the header can be read (records then empty).
bool readDialogTemplate(const void* data, size_t size, dialogTemplateRecords* records);
