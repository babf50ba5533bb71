// Counting a frame's colours with a small open-addressed table (see
// framePalette.h). Screen-like frames repeat the pixel before most of the
// time, so the last value and its index are kept aside and the table is
// asked only when the value changes; and they repeat whole rows, which
// take the indices of the row above.
#include "tools/gifframes/framePalette.h"

#include <array>
#include <cstring>

namespace {

// Twice the most colours, a power of two: probes stay short.
constexpr uint32_t tableBits = 9;
constexpr uint32_t tableSize = 1u << tableBits;

uint32_t slotOf(uint32_t value) { return (value * 0x9E3779B1u) >> (32 - tableBits); }

} // namespace

bool framePalette::collect(const uint32_t* pixels, int32_t width, int32_t height, size_t pitch)
{
    colours.clear();
    indices.resize(size_t(width) * size_t(height));
    std::array<uint32_t, tableSize> keys;
    std::array<uint16_t, tableSize> entries{}; // index + 1; 0 for an empty slot
    uint32_t last = 0;
    uint8_t lastIndex = 0;
    bool haveLast = false;
    uint8_t* out = indices.data();
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* line = pixels + size_t(y) * pitch;
        if (y > 0 && std::memcmp(line, line - pitch, size_t(width) * sizeof *line) == 0) {
            std::memcpy(out, out - width, size_t(width));
            out += width;
            continue; // `last` is this row's last pixel already
        }
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t value = line[x];
            if (!haveLast || value != last) {
                uint32_t slot = slotOf(value);
                while (entries[slot] && keys[slot] != value)
                    slot = (slot + 1) & (tableSize - 1);
                if (!entries[slot]) {
                    if (colours.size() == mostPaletteColours)
                        return false;
                    keys[slot] = value;
                    entries[slot] = uint16_t(colours.size() + 1);
                    colours.push_back(value);
                }
                last = value;
                lastIndex = uint8_t(entries[slot] - 1);
                haveLast = true;
            }
            *out++ = lastIndex;
        }
    }
    return true;
}
