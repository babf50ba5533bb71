// Bounds-checked little-endian reads from a resource's bytes, and the
// name-or-ordinal fields that resource images and templates share. Every
// read says whether it fitted; nothing here assumes any alignment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct resourceBytes {
    const uint8_t* data = nullptr;
    size_t size = 0;

    bool has(size_t offset, size_t count) const { return offset <= size && count <= size - offset; }

    bool read8(size_t offset, uint8_t* value) const
    {
        if (!has(offset, 1))
            return false;
        *value = data[offset];
        return true;
    }
    bool read16(size_t offset, uint16_t* value) const
    {
        if (!has(offset, 2))
            return false;
        *value = uint16_t(data[offset] | (data[offset + 1] << 8));
        return true;
    }
    bool read32(size_t offset, uint32_t* value) const
    {
        if (!has(offset, 4))
            return false;
        *value = uint32_t(data[offset]) | (uint32_t(data[offset + 1]) << 8) | (uint32_t(data[offset + 2]) << 16) |
                 (uint32_t(data[offset + 3]) << 24);
        return true;
    }

    // A zero-terminated UTF-16 string at `offset`; *next is the offset after
    // its terminator.
    bool readString(size_t offset, std::u16string* text, size_t* next) const
    {
        text->clear();
        for (size_t at = offset;; at += 2) {
            uint16_t unit = 0;
            if (!read16(at, &unit))
                return false;
            if (unit == 0) {
                *next = at + 2;
                return true;
            }
            text->push_back(char16_t(unit));
        }
    }
};

// A name or an ordinal: 0xFFFF and a 16-bit ordinal, or a string.
struct resourceName {
    bool isOrdinal = false;
    uint16_t ordinal = 0;
    std::u16string text;

    bool read(const resourceBytes& bytes, size_t offset, size_t* next)
    {
        uint16_t first = 0;
        if (!bytes.read16(offset, &first))
            return false;
        if (first == 0xFFFF) {
            isOrdinal = true;
            text.clear();
            if (!bytes.read16(offset + 2, &ordinal))
                return false;
            *next = offset + 4;
            return true;
        }
        isOrdinal = false;
        ordinal = 0;
        return bytes.readString(offset, &text, next);
    }
};

constexpr size_t alignTo4(size_t offset) { return (offset + 3) & ~size_t(3); }
