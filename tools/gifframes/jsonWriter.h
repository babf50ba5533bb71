// A small streaming JSON writer for the tool's reports: objects, arrays,
// numbers, strings, null, with two-space indentation, or compact on one
// line (for documents written one a line). Keys and values are
// written in the order they are given; commas and nesting are its business.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class jsonWriter {
public:
    virtual ~jsonWriter() = default;

    std::string text;     // the document so far
    bool compact = false; // no line breaks, no spaces: the whole document on one line

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // Inside an object: the key of the value that follows.
    void key(std::string_view name);
    void number(int64_t value);
    void number(double value);
    // UTF-8 is written as it stands; a byte that is not part of a
    // well-formed UTF-8 sequence is written as the escape of U+DC80 + the
    // byte (\udce9 for 0xE9), so the bytes can be had back whole.
    void string(std::string_view value);
    void null();
    void boolean(bool value);
    // A key and its whole-number value, the tool's commonest member.
    void field(std::string_view name, int64_t value)
    {
        key(name);
        number(value);
    }

    // The document followed by a newline.
    std::string finished() const { return text + "\n"; }

    // For a document too long to hold: where its text goes as it is
    // written. drain() hands `text` to `out` once it holds `atLeast` bytes
    // and empties it; after `out` has failed once, `failed` stays set and
    // the text is dropped. False once failed.
    std::function<bool(std::string_view)> out;
    bool failed = false;
    static constexpr size_t drainBytes = size_t(64) << 10;
    bool drain(size_t atLeast = drainBytes);
    // The document's closing newline, and everything still held, to `out`.
    bool finish()
    {
        text += '\n';
        return drain(0);
    }

private:
    struct level {
        bool isObject;
        bool empty;
    };
    std::vector<level> levels;
    bool afterKey = false;

    void separate(); // the comma before every member or element but the first of its level
    void beforeValue();
    void quoted(std::string_view value);
    void close(char bracket);
    void newline();
};
