// GIF's LZW, from the writing side: turns colour indices into packed codes,
// with switches for the stream shapes that decoders must cope with (no clear
// code at the start, deferred clear, no end code), and a packer for explicit
// code lists so tests can spell out damaged streams code by code.
#pragma once

#include <cstdint>
#include <vector>

struct gifLzwOptions {
    int minimumCodeSize = 8;   // 2..8; the roots are 0 .. 2^size - 1
    bool clearAtStart = true;  // begin with a clear code
    bool clearWhenFull = true; // clear once the table holds 4096 entries; false: deferred clear,
                               // keep sending 12-bit codes from the frozen table
    bool endCode = true;       // finish with the end-of-information code
};

// One code and the width, in bits, it is packed with.
struct gifCode {
    uint16_t code;
    uint8_t width;
};

// Packs codes least significant bit first, as GIF does; the last byte is
// padded with zero bits.
std::vector<uint8_t> gifPackCodes(const std::vector<gifCode>& codes);

// The codes, with their widths, that encode `indices`. Every index must be a
// root of the options' minimum code size.
std::vector<gifCode> gifLzwCodes(const std::vector<uint8_t>& indices, const gifLzwOptions& options = {});

// gifPackCodes(gifLzwCodes(...)): the image's LZW data, before it is cut into sub-blocks.
std::vector<uint8_t> gifLzwEncode(const std::vector<uint8_t>& indices, const gifLzwOptions& options = {});

// The LZW data of `count` pixels all of index 0, as gifLzwEncode would give
// them under `options`, without holding the pixels: a run of 4 billion
// pixels is about 1.6 MB of data with a deferred clear (each 12-bit code then
// stands for some 4,000 pixels), which is what the largest image GIF can
// describe costs a reader that keeps it.
std::vector<uint8_t> gifLzwRun(uint64_t count, const gifLzwOptions& options = {});

// The smallest minimum code size (at least 2) whose roots hold every index.
int gifMinimumCodeSizeFor(const std::vector<uint8_t>& indices);
