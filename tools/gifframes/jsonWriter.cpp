// The JSON writer's formatting: one member or element per line, nested
// levels indented by two spaces, strings escaped so any byte sequence
// (a damaged header, a file name) still gives a valid UTF-8 document.
#include "tools/gifframes/jsonWriter.h"

#include <cmath>
#include <cstdio>

// Appends the document to `text` as the calls arrive and keeps no tree. `levels` has one entry per
// open bracket, whose `empty` flag decides on commas and on the closing bracket's line break.
// key() writes the comma and indentation for its member and sets afterKey, so the value that
// follows adds neither. Callers must balance begin and end calls, because close() reads the
// innermost level.
void jsonWriter::newline()
{
    if (compact)
        return;
    text += '\n';
    text.append(levels.size() * 2, ' ');
}

void jsonWriter::separate()
{
    if (!levels.empty()) {
        if (!levels.back().empty)
            text += ',';
        levels.back().empty = false;
    }
}

void jsonWriter::beforeValue()
{
    if (afterKey) {
        afterKey = false;
        return;
    }
    if (!levels.empty()) {
        separate();
        newline();
    }
}

void jsonWriter::key(std::string_view name)
{
    separate();
    newline();
    quoted(name);
    text += compact ? ":" : ": ";
    afterKey = true;
}

void jsonWriter::beginObject()
{
    beforeValue();
    text += '{';
    levels.push_back({true, true});
}

void jsonWriter::beginArray()
{
    beforeValue();
    text += '[';
    levels.push_back({false, true});
}

void jsonWriter::close(char bracket)
{
    bool wasEmpty = levels.back().empty;
    // Popped before the line break so that the bracket is indented like the line that opened it.
    // An empty level skips the break and gives {} or [].
    levels.pop_back();
    if (!wasEmpty)
        newline();
    text += bracket;
}

void jsonWriter::endObject() { close('}'); }

void jsonWriter::endArray() { close(']'); }

void jsonWriter::number(int64_t value)
{
    beforeValue();
    text += std::to_string(value);
}

void jsonWriter::number(double value)
{
    beforeValue();
    // JSON has no notation for NaN or infinity.
    if (!std::isfinite(value)) {
        text += "null";
        return;
    }
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.9g", value);
    text += buffer;
}

void jsonWriter::string(std::string_view value)
{
    beforeValue();
    quoted(value);
}

namespace {

// The length of the well-formed UTF-8 sequence of more than one byte that
// starts at `at`, or 0 when there is none (a stray byte, an overlong form,
// a surrogate, past U+10FFFF, cut short).
size_t utf8SequenceAt(std::string_view text, size_t at)
{
    const unsigned char lead = text[at];
    const size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                          : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                         : 0;
    if (length == 0 || at + length > text.size())
        return 0;
    uint32_t point = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        const unsigned char next = text[at + k];
        if ((next & 0xC0) != 0x80)
            return 0;
        point = point << 6 | (next & 0x3F);
    }
    const uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

void jsonWriter::quoted(std::string_view value)
{
    text += '"';
    for (size_t at = 0; at < value.size();) {
        const unsigned char c = value[at];
        if (c >= 0x80) {
            if (const size_t length = utf8SequenceAt(value, at)) {
                text.append(value.substr(at, length));
                at += length;
                continue;
            }
        }
        ++at;
        switch (c) {
        case '"':
            text += "\\\"";
            break;
        case '\\':
            text += "\\\\";
            break;
        case '\n':
            text += "\\n";
            break;
        case '\r':
            text += "\\r";
            break;
        case '\t':
            text += "\\t";
            break;
        default:
            if (c < 0x20 || c >= 0x7F) {
                // A control character as itself; a byte that is not UTF-8
                // as U+DC80 + byte, an unpaired surrogate no text holds,
                // so the bytes come back whole (Python's "surrogateescape").
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c < 0x80 ? unsigned(c) : 0xDC00u + c);
                text += buffer;
            } else {
                text += char(c);
            }
        }
    }
    text += '"';
}

void jsonWriter::null()
{
    beforeValue();
    text += "null";
}

void jsonWriter::boolean(bool value)
{
    beforeValue();
    text += value ? "true" : "false";
}

bool jsonWriter::drain(size_t atLeast)
{
    if (!out || text.size() < atLeast)
        return !failed;
    if (!failed && !out(text))
        failed = true;
    text.clear();
    return !failed;
}
