// GIF's LZW encoder and the least-significant-bit-first code packer.
// The width rule mirrors the decoder's: a decoder widens its codes once its
// table size reaches a power of two, and its table is always one entry behind
// the encoder's, so the encoder sends with width w while nextCode <= 2^w.
#include "tools/gifwrite/gifLzwEncoder.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

constexpr int maxWidth = 12;
// 2^12, one more than the highest code that fits in maxWidth bits.
constexpr uint32_t tableLimit = 4096;

[[noreturn]] void misuse(const char* what)
{
    std::fprintf(stderr, "gifwrite: %s\n", what);
    std::abort();
}

// (prefix code, next byte) -> code, by open addressing; cheap to clear.
class stringTable {
public:
    // A power of two, so the mask in find wraps the probe. With fewer than 4096 entries at least
    // half the slots stay empty, which guarantees that a search ends.
    static constexpr uint32_t slots = 8192;
    uint32_t keys[slots];
    uint16_t codes[slots];

    void clear()
    {
        for (uint32_t& key : keys)
            key = emptyKey;
    }

    // On a miss, returns -1 and leaves in slot the free place for this pair. insert trusts that
    // slot, so nothing may be inserted or cleared in between.
    int find(uint16_t prefix, uint8_t byte, uint32_t& slot) const
    {
        uint32_t key = uint32_t(prefix) << 8 | byte;
        slot = (key * 2654435761u) >> 19; // 13 bits
        while (keys[slot] != emptyKey) {
            if (keys[slot] == key)
                return codes[slot];
            slot = (slot + 1) & (slots - 1);
        }
        return -1;
    }

    void insert(uint32_t slot, uint16_t prefix, uint8_t byte, uint16_t code)
    {
        keys[slot] = uint32_t(prefix) << 8 | byte;
        codes[slot] = code;
    }

private:
    // Cannot match a real key, since a 16-bit prefix and a byte fill only 24 bits.
    static constexpr uint32_t emptyKey = 0xFFFFFFFFu;
};

} // namespace

std::vector<uint8_t> gifPackCodes(const std::vector<gifCode>& codes)
{
    std::vector<uint8_t> bytes;
    // At most 7 bits wait here when a code arrives, so even a 16-bit code fits. Codes 4, 1, 5 of 3
    // bits each add up to 4 + 8 + 320 = 332 and give the bytes 0x4C, 0x01.
    uint32_t accumulator = 0;
    int bits = 0;
    for (const gifCode& c : codes) {
        if (c.width < 1 || c.width > 16)
            misuse("code width must be 1..16");
        accumulator |= uint32_t(c.code & ((1u << c.width) - 1)) << bits;
        bits += c.width;
        while (bits >= 8) {
            bytes.push_back(uint8_t(accumulator));
            accumulator >>= 8;
            bits -= 8;
        }
    }
    // The last byte is filled up with zero bits at its high end.
    if (bits > 0)
        bytes.push_back(uint8_t(accumulator));
    return bytes;
}

std::vector<gifCode> gifLzwCodes(const std::vector<uint8_t>& indices, const gifLzwOptions& options)
{
    const int size = options.minimumCodeSize;
    if (size < 2 || size > 8)
        misuse("minimum code size must be 2..8 (spell other sizes out with gifPackCodes)");
    const uint16_t clearCode = uint16_t(1u << size);
    const uint16_t endCode = uint16_t(clearCode + 1);
    const int initialWidth = size + 1;

    std::vector<gifCode> out;
    auto table = std::make_unique_for_overwrite<stringTable>();
    table->clear();
    uint32_t nextCode = clearCode + 2;
    int width = initialWidth;
    bool frozen = false;

    if (options.clearAtStart)
        out.push_back({clearCode, uint8_t(width)});

    size_t i = 0;
    if (i < indices.size()) {
        if (indices[0] >= clearCode)
            misuse("index outside the roots of the minimum code size");
        // Holds the code of the longest known string that ends at the present index. Indices 1, 1,
        // 1 at size 2 send 1, store the pair as 6, then send 6.
        uint16_t current = indices[0];
        for (i = 1; i < indices.size(); ++i) {
            uint8_t byte = indices[i];
            if (byte >= clearCode)
                misuse("index outside the roots of the minimum code size");
            uint32_t slot;
            int found = table->find(current, byte, slot);
            if (found >= 0) {
                current = uint16_t(found);
                continue;
            }
            out.push_back({current, uint8_t(width)});
            if (!frozen) {
                table->insert(slot, current, byte, uint16_t(nextCode));
                ++nextCode;
                // At size 2 the width goes from 3 to 4 when nextCode reaches 9, that is, once code
                // 8 has been stored.
                if (nextCode > (1u << width) && width < maxWidth)
                    ++width;
                if (nextCode == tableLimit) {
                    if (options.clearWhenFull) {
                        // The clear code still goes out at the full width, as the decoder returns
                        // to the short one only after reading it.
                        out.push_back({clearCode, uint8_t(width)});
                        table->clear();
                        nextCode = clearCode + 2;
                        width = initialWidth;
                    } else {
                        // No more strings are stored, but those in the table are still matched,
                        // and codes stay 12 bits wide.
                        frozen = true;
                    }
                }
            }
            current = byte;
        }
        out.push_back({current, uint8_t(width)});
        // The decoder adds an entry for this last code too and may widen
        // before it reads the end code.
        if (!frozen && nextCode + 1 > (1u << width) && width < maxWidth && nextCode < tableLimit)
            ++width;
    }
    if (options.endCode)
        out.push_back({endCode, uint8_t(width)});
    return out;
}

std::vector<uint8_t> gifLzwEncode(const std::vector<uint8_t>& indices, const gifLzwOptions& options)
{
    return gifPackCodes(gifLzwCodes(indices, options));
}

// gifLzwCodes on a run of zeros, a string at a time: the encoder's longest
// string is then the newest entry (one longer than the one before), so each
// code sends the longest string the run still holds.
std::vector<uint8_t> gifLzwRun(uint64_t count, const gifLzwOptions& options)
{
    const int size = options.minimumCodeSize;
    if (size < 2 || size > 8)
        misuse("minimum code size must be 2..8");
    const uint16_t clearCode = uint16_t(1u << size);
    const uint16_t endCode = uint16_t(clearCode + 1);
    const int initialWidth = size + 1;
    std::vector<gifCode> out;
    uint32_t nextCode = clearCode + 2;
    int width = initialWidth;
    bool frozen = false;
    uint64_t longest = 1; // the longest run string in the table: the root, then each new entry
    auto codeOf = [&](uint64_t length) { return uint16_t(length == 1 ? 0 : clearCode + length); };
    if (options.clearAtStart)
        out.push_back({clearCode, uint8_t(width)});
    uint64_t left = count;
    while (left > 0) {
        const uint64_t length = std::min(left, longest);
        left -= length;
        out.push_back({codeOf(length), uint8_t(width)});
        if (left == 0) {
            if (!frozen && nextCode + 1 > (1u << width) && width < maxWidth && nextCode < tableLimit)
                ++width;
            break;
        }
        if (frozen)
            continue;
        ++nextCode;
        ++longest;
        if (nextCode > (1u << width) && width < maxWidth)
            ++width;
        if (nextCode == tableLimit) {
            if (options.clearWhenFull) {
                out.push_back({clearCode, uint8_t(width)});
                nextCode = clearCode + 2;
                width = initialWidth;
                longest = 1;
            } else {
                frozen = true;
            }
        }
    }
    if (options.endCode)
        out.push_back({endCode, uint8_t(width)});
    return gifPackCodes(out);
}

int gifMinimumCodeSizeFor(const std::vector<uint8_t>& indices)
{
    uint8_t highest = 0;
    for (uint8_t v : indices)
        if (v > highest)
            highest = v;
    // GIF allows no size below 2, so two-colour and empty input get 2 as well. A highest index of
    // 3 still fits; 4 needs size 3.
    int size = 2;
    while (size < 8 && (1u << size) <= highest)
        ++size;
    return size;
}
