// The JSON writer's formatting: one member or element per line, nested
// levels indented by two spaces, strings escaped so any byte sequence
// (a damaged header, a file name) still gives a valid document.
#include "tools/gifframes/jsonWriter.h"

#include <cmath>
#include <cstdio>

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

void jsonWriter::quoted(std::string_view value)
{
    text += '"';
    for (unsigned char c : value) {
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
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", unsigned(c));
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
