// Helpers for the GIF layer's tests: making chosen allocations fail, the
// width of every code, a plain LZW decoder written straight from GIF's rules
// to check the fast one against, random code streams, and a byte builder for
// hand-made streams.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "gif/gifDecompressor.h"
#include "gif/gifPartDefenitions.h"
#include "gif/gifRules.h"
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

// The decode edges (decoder.lzwEdges) that a reader under `rules` sets.
gifLzwEdges lzwEdgesOf(gifRules rules);

// The width the decoder reads each code at, followed code by code, for a
// minimum code size and the decode's edges: the one place the tests keep
// LZW's root count and width rule.
class lzwCodeWidths {
public:
    explicit lzwCodeWidths(uint16_t minimumCodeSize, const gifLzwEdges& edges = {});
    uint32_t rootCount() const { return roots; }
    uint32_t clearCode() const { return roots; }
    uint32_t endCode() const { return roots + 1; }
    uint16_t width() const { return current; }  // of the next code
    uint32_t mask() const;                      // the bits of the next code that count
    uint64_t tableSize() const { return size; } // the next free code
    bool atFirstCode() const { return first; }  // at the start or after a clear code
    // Moves past `code`: a clear code starts over, the end code changes
    // nothing, any other adds its entry (but a first code) and widens.
    void take(uint32_t code);

private:
    uint32_t roots;
    uint16_t firstWidth;
    bool anySize;
    uint64_t size;
    uint16_t current;
    bool first;
};

// GIF's LZW decoding done the slow, obvious way (a table of whole strings,
// bit by bit reading), with the decoder's reports. `limit` 0: keep all.
lzwOutcome referenceDecode(const std::vector<uint8_t>& data, uint16_t minimumCodeSize, uint32_t limit = 0,
                           const gifLzwEdges& edges = {});

// Packs (code, width) pairs least significant bit first, any width.
std::vector<uint8_t> packCodes(const std::vector<std::pair<uint32_t, uint16_t>>& codes);

// Packs `codes` with the widths the decoder reads them at for
// `minimumCodeSize` (clear codes restart the widths).
std::vector<uint8_t> packWithWidthRule(uint16_t minimumCodeSize, const std::vector<uint32_t>& codes,
                                       const gifLzwEdges& edges = {});

// A random code stream for `minimumCodeSize`, following the decoder's width
// rule. Codes are mostly valid; `strayRate` of them are not in the table.
std::vector<uint8_t> randomCodeStream(std::mt19937& random, uint16_t minimumCodeSize, int codes, double clearRate,
                                      double strayRate, const gifLzwEdges& edges = {});

// The GIF89a header and a logical screen descriptor of `width` x `height`
// without a global table.
std::vector<uint8_t> streamStart(uint16_t width = 4, uint16_t height = 4, uint8_t packed = 0);

// Image `image`'s data of a parsed model, its payloads joined, however the
// model holds them (joined, or where they lie in their sub-blocks).
std::string joinedImageData(const gifPartDefenitions& model, uint32_t image);

// Appends `more` to `bytes`.
void append(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& more);

std::ostream& operator<<(std::ostream& out, const lzwOutcome& outcome);
