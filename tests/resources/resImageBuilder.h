// Builds .res images and the DIBs that icon and bitmap resources hold, for
// tests that need resources the program's own script does not have (other
// languages, bitmaps, malformed entries). Header-only so that any suite can
// use it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace resImage {

typedef std::vector<uint8_t> bytes;

inline void put16(bytes& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void put32(bytes& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
inline void putText(bytes& out, const std::u16string& text)
{
    for (char16_t c : text)
        put16(out, c);
    put16(out, 0);
}
inline void pad4(bytes& out)
{
    while (out.size() % 4)
        out.push_back(0);
}

// A resource type or name: an ordinal or a string.
struct id {
    bool ordinal = true;
    uint16_t value = 0;
    std::u16string text;
    id(int v) : value(uint16_t(v)) { }
    id(const char16_t* t) : ordinal(false), text(t) { }
    void write(bytes& out) const
    {
        if (ordinal) {
            put16(out, 0xFFFF);
            put16(out, value);
        } else {
            putText(out, text);
        }
    }
};

// A .res image: starts with the empty entry; add() appends entries.
struct builder {
    bytes image;

    builder() { add(0, 0, 0, {}); }

    builder& add(id type, id name, uint16_t language, const bytes& data)
    {
        bytes header;
        type.write(header);
        name.write(header);
        pad4(header);
        put32(header, 0);      // data version
        put16(header, 0x0030); // memory flags
        put16(header, language);
        put32(header, 0); // version
        put32(header, 0); // characteristics
        put32(image, uint32_t(data.size()));
        put32(image, uint32_t(header.size() + 8));
        image.insert(image.end(), header.begin(), header.end());
        image.insert(image.end(), data.begin(), data.end());
        pad4(image);
        return *this;
    }
};

// One block of a string table: the 16 strings of ids 16 * (block - 1) on.
inline bytes stringBlock(std::initializer_list<std::u16string> strings)
{
    bytes out;
    size_t count = 0;
    for (const std::u16string& s : strings) {
        put16(out, uint32_t(s.size()));
        for (char16_t c : s)
            put16(out, c);
        ++count;
    }
    for (; count < 16; ++count)
        put16(out, 0);
    return out;
}

// A DIB: BITMAPINFOHEADER, palette (BGR0 from 0x00RRGGBB values), rows as
// given (already in stored order and padded), and for an icon the mask rows.
inline bytes dib(int32_t width, int32_t storedHeight, uint16_t bits, const std::vector<uint32_t>& palette,
                 const bytes& rows, const bytes& maskRows = {}, uint32_t coloursUsed = 0)
{
    bytes out;
    put32(out, 40);
    put32(out, uint32_t(width));
    put32(out, uint32_t(storedHeight));
    put16(out, 1);
    put16(out, bits);
    put32(out, 0);
    put32(out, uint32_t(rows.size() + maskRows.size()));
    put32(out, 0);
    put32(out, 0);
    put32(out, coloursUsed);
    put32(out, 0);
    for (uint32_t c : palette)
        put32(out, c & 0x00FFFFFFu);
    out.insert(out.end(), rows.begin(), rows.end());
    out.insert(out.end(), maskRows.begin(), maskRows.end());
    return out;
}

// A square 32-bit icon image of one colour (0xAARRGGBB), its mask empty.
inline bytes solidIcon(int32_t size, uint32_t argb)
{
    bytes rows, mask;
    for (int32_t i = 0; i < size * size; ++i)
        put32(rows, argb);
    mask.assign(size_t((size + 31) / 32 * 4 * size), 0);
    return dib(size, size * 2, 32, {}, rows, mask);
}

// An icon group: per image its size, bits per pixel and icon id.
struct groupImage {
    int size;
    int bits;
    uint16_t iconId;
};
inline bytes iconGroup(std::initializer_list<groupImage> images, uint32_t bytesInRes = 0)
{
    bytes out;
    put16(out, 0);
    put16(out, 1);
    put16(out, uint32_t(images.size()));
    for (const groupImage& g : images) {
        out.push_back(uint8_t(g.size));
        out.push_back(uint8_t(g.size));
        out.push_back(uint8_t(g.bits == 4 ? 16 : 0));
        out.push_back(0);
        put16(out, 1);
        put16(out, uint32_t(g.bits));
        put32(out, bytesInRes);
        put16(out, g.iconId);
    }
    return out;
}

} // namespace resImage
