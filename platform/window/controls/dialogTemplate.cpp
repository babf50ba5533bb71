// The template reader: little-endian fields read byte by byte (no
// alignment beyond 2 bytes is assumed), every read checked against the end.
#include "platform/window/controls/dialogTemplate.h"

namespace {

struct templateReader {
    const BYTE* start;
    size_t size;
    size_t at = 0;
    bool failed = false;

    bool has(size_t bytes)
    {
        if (failed || bytes > size || at > size - bytes)
            failed = true;
        return !failed;
    }
    WORD word()
    {
        if (!has(2))
            return 0;
        WORD value = WORD(start[at] | (start[at + 1] << 8));
        at += 2;
        return value;
    }
    DWORD dword()
    {
        DWORD low = word();
        return low | (DWORD(word()) << 16);
    }
    short signedWord() { return short(word()); }
    void alignTo4() { at = (at + 3) & ~size_t(3); }
    void skip(size_t bytes)
    {
        if (has(bytes))
            at += bytes;
    }
};

// A zero-terminated string whose first unit was read already; returns the
// position after its terminator.
size_t readRestOfString(templateReader& reader, WORD first, wideString* text)
{
    text->clear();
    for (WORD c = first; c != 0 && !reader.failed; c = reader.word())
        text->push_back(char16_t(c));
    return reader.at;
}

// Returns the position after the field.
size_t readField(templateReader& reader, dialogField* field)
{
    *field = dialogField{};
    WORD first = reader.word();
    if (first == 0xFFFF) {
        field->isOrdinal = true;
        field->ordinal = reader.word();
        return reader.at;
    }
    return readRestOfString(reader, first, &field->text);
}

// Reads one item from the next 4-byte boundary; returns the position after it.
size_t readItem(templateReader& reader, dialogItemSpec* item)
{
    reader.alignTo4();
    item->style = reader.dword();
    item->exStyle = reader.dword();
    item->x = reader.signedWord();
    item->y = reader.signedWord();
    item->cx = reader.signedWord();
    item->cy = reader.signedWord();
    item->id = reader.word();
    readField(reader, &item->windowClass);
    readField(reader, &item->title);
    // The count n takes 2 bytes alone when 0; otherwise the data is n bytes,
    // the count word included.
    WORD count = reader.word();
    if (count > 2 && reader.has(size_t(count) - 2)) {
        item->creationData.assign(reader.start + reader.at, reader.start + reader.at + count - 2);
        reader.at += size_t(count) - 2;
    }
    return reader.at;
}

} // namespace

bool parseDialogTemplate(const void* data, size_t size, dialogSpec* spec)
{
    if (!data || !spec)
        return false;
    *spec = dialogSpec{};
    templateReader reader{static_cast<const BYTE*>(data), size};
    spec->style = reader.dword();
    spec->exStyle = reader.dword();
    spec->itemCount = reader.word();
    spec->x = reader.signedWord();
    spec->y = reader.signedWord();
    spec->cx = reader.signedWord();
    spec->cy = reader.signedWord();
    spec->hasHeader = !reader.failed;
    readField(reader, &spec->menu);
    readField(reader, &spec->windowClass);
    readField(reader, &spec->title);
    if (spec->style & DS_SETFONT) {
        spec->hasFont = true;
        spec->pointSize = reader.word();
        dialogField typeface;
        readField(reader, &typeface);
        spec->typeface = std::move(typeface.text);
    }
    for (WORD i = 0; i < spec->itemCount && !reader.failed; ++i) {
        dialogItemSpec item;
        readItem(reader, &item);
        if (!reader.failed)
            spec->items.push_back(std::move(item));
    }
    spec->complete = !reader.failed;
    return spec->complete;
}
