// Reading a standard dialog template into plain structs: the first of the
// two phases of making a dialog (the second creates the windows). Each step
// returns the position right after what it read, and items begin at the
// next 4-byte boundary from the template's start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/wideString.h"
#include "platform/window/dialogs.h"

// A menu, class, title or typeface field: an ordinal (0xFFFF then the
// ordinal, 4 bytes) or a zero-terminated string (one zero word when empty).
struct dialogField {
    bool isOrdinal = false;
    WORD ordinal = 0;
    wideString text;
};

struct dialogItemSpec {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    dialogField windowClass;
    dialogField title;
    // The creation data after its count word (empty when the count is 0).
    std::vector<BYTE> creationData;
};

struct dialogSpec {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    dialogField menu;
    dialogField windowClass;
    dialogField title;
    bool hasFont = false;
    WORD pointSize = 0;
    wideString typeface;
    std::vector<dialogItemSpec> items;
};

// A template is read within `size` bytes; false when it runs past them.
bool parseDialogTemplate(const void* data, size_t size, dialogSpec* spec);

// The largest template read when its size is not known (the fields count
// in 16 bits, so a standard template stays well within it).
constexpr size_t dialogTemplateMaxSize = 0x40000;
