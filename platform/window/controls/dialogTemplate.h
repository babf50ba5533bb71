// Reading a standard dialog template into plain structs: the first of the
// two phases of making a dialog (the second creates the windows), and the
// one reader of the format, also for re-laying an open dialog from a
// template. Items begin at the next 4-byte boundary from the template's start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/wideString.h"
#include "platform/window/controls/dialogs.h"

// A menu, class, title or typeface field: an ordinal (0xFFFF then the
// ordinal, 4 bytes) or a zero-terminated string (one zero word when empty).
// Every variable field is read this one way, the typeface included.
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
    // The face's name; empty when the field is an ordinal, which names none.
    wideString typeface;
    // The number of items the header declares.
    WORD itemCount = 0;
    // The items read in full, in template order.
    std::vector<dialogItemSpec> items;
    // True once the header's fixed part (style to cy) was read.
    bool hasHeader = false;
    // False when the template ends before its last item does.
    bool complete = false;
};

// A template is read within `size` bytes; false when it runs past them
// (`complete` false), `spec` then holding what was read in full before that.
bool parseDialogTemplate(const void* data, size_t size, dialogSpec* spec);

// The largest template read when its size is not known (the fields count
// in 16 bits, so a standard template stays well within it).
constexpr size_t dialogTemplateMaxSize = 0x40000;
