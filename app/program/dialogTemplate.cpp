// Reading a standard dialog template into records; see dialogTemplate.h.
// Layout of the form: the header's fixed part, menu, class and title fields,
// point size and typeface when the style has DS_SETFONT, then each item at
// the next 4-byte boundary: fixed part, class, title, creation data.
#include "app/program/dialogTemplate.h"

#include <cstring>

namespace {

constexpr WORD ordinalMark = 0xFFFF;

bool readWord(const BYTE* base, size_t size, size_t offset, WORD* value)
{
    if (offset > size || size - offset < sizeof(WORD)) {
        return false;
    }
    std::memcpy(value, base + offset, sizeof(WORD));
    return true;
}

size_t alignToDword(size_t offset)
{
    return (offset + 3) & ~size_t(3);
}

// Creation data: a count n; n 0 is the count word alone, otherwise the field
// is n bytes long with the count word included.
size_t skipCreationData(const BYTE* base, size_t size, size_t offset)
{
    WORD count = 0;
    if (!readWord(base, size, offset, &count)) {
        return 0;
    }
    size_t length = count == 0 ? sizeof(WORD) : count;
    if (size - offset < length) {
        return 0;
    }
    return offset + length;
}

}  // namespace

size_t readDialogTemplateField(const BYTE* base, size_t size, size_t offset,
                               dialogTemplateField* field)
{
    *field = dialogTemplateField{};
    WORD first = 0;
    if (!readWord(base, size, offset, &first)) {
        return 0;
    }
    if (first == ordinalMark) {
        if (!readWord(base, size, offset + 2, &field->ordinal)) {
            return 0;
        }
        field->isOrdinal = true;
        return offset + 4;
    }
    for (size_t at = offset;; at += 2) {
        WORD unit = 0;
        if (!readWord(base, size, at, &unit)) {
            return 0;
        }
        if (unit == 0) {
            return at + 2;
        }
        field->name.push_back(char16_t(unit));
    }
}

bool readDialogTemplate(const void* data, size_t size, dialogTemplateRecords* records)
{
    *records = dialogTemplateRecords{};
    const BYTE* base = static_cast<const BYTE*>(data);
    if (base == nullptr || size < sizeof(DLGTEMPLATE)) {
        return false;
    }
    std::memcpy(&records->header, base, sizeof(DLGTEMPLATE));

    dialogTemplateField field;
    size_t offset = sizeof(DLGTEMPLATE);
    for (int skipped = 0; skipped < 3 && offset != 0; ++skipped) {  // menu, class, title
        offset = readDialogTemplateField(base, size, offset, &field);
    }
    if (offset != 0 && (records->header.style & DS_SETFONT) != 0) {
        WORD points = 0;
        offset = readWord(base, size, offset, &points) ? offset + 2 : 0;
        if (offset != 0) {
            offset = readDialogTemplateField(base, size, offset, &field);
        }
    }
    if (offset == 0) {
        return true;  // the header's fixed part is known, no item can be reached
    }

    for (WORD index = 0; index < records->header.cdit; ++index) {
        offset = alignToDword(offset);
        if (offset > size || size - offset < sizeof(DLGITEMTEMPLATE)) {
            return true;
        }
        dialogTemplateItem item;
        std::memcpy(&item.fixed, base + offset, sizeof(DLGITEMTEMPLATE));
        offset = readDialogTemplateField(base, size, offset + sizeof(DLGITEMTEMPLATE), &item.classField);
        if (offset != 0) {
            offset = readDialogTemplateField(base, size, offset, &item.titleField);
        }
        if (offset != 0) {
            offset = skipCreationData(base, size, offset);
        }
        if (offset == 0) {
            return true;
        }
        records->items.push_back(std::move(item));
    }
    records->complete = true;
    return true;
}
