// Helpers for the GIF layer's tests: making chosen allocations fail, a plain
// LZW decoder written straight from GIF's rules to check the fast one
// against, random code streams, and a byte builder for hand-made streams.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <utility>
#include <vector>

#include "tests/support/messageRecorder.h"

// While alive, the GIF layer's allocations for which `rule(number, size)`
// is true fail; `number` counts the allocations since construction from 0.
class failingAllocations {
public:
    explicit failingAllocations(std::function<bool(uint64_t number, size_t size)> rule);
    ~failingAllocations();
    failingAllocations(const failingAllocations&) = delete;
    failingAllocations& operator=(const failingAllocations&) = delete;

    static std::function<bool(uint64_t, size_t)> ofSize(size_t size);
    static std::function<bool(uint64_t, size_t)> all();
};

// What a decode produced: its result, indices and message boxes.
struct lzwOutcome {
    int32_t result = 0;
    std::vector<uint8_t> indices;
    std::vector<recordedMessage> messages;
    bool operator==(const lzwOutcome&) const = default;
};

// GIF's LZW decoding done the slow, obvious way (a table of whole strings,
// bit by bit reading), with the decoder's reports. `limit` 0: keep all.
lzwOutcome referenceDecode(const std::vector<uint8_t>& data, uint16_t minimumCodeSize, uint32_t limit = 0);

// Packs (code, width) pairs least significant bit first, any width.
std::vector<uint8_t> packCodes(const std::vector<std::pair<uint32_t, uint16_t>>& codes);

// Packs `codes` with the widths the decoder reads them at for
// `minimumCodeSize` (clear codes restart the widths).
std::vector<uint8_t> packWithWidthRule(uint16_t minimumCodeSize, const std::vector<uint32_t>& codes);

// A random code stream for `minimumCodeSize`, following the decoder's width
// rule. Codes are mostly valid; `strayRate` of them are not in the table.
std::vector<uint8_t> randomCodeStream(std::mt19937& random, uint16_t minimumCodeSize, int codes, double clearRate,
                                      double strayRate);

// The GIF89a header and a logical screen descriptor of `width` x `height`
// without a global table.
std::vector<uint8_t> streamStart(uint16_t width = 4, uint16_t height = 4, uint8_t packed = 0);

// Appends `more` to `bytes`.
void append(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& more);

std::ostream& operator<<(std::ostream& out, const lzwOutcome& outcome);
