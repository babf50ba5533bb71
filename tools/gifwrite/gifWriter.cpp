// The block writers of gifWriter: every call appends one block of a GIF
// stream, little-endian, exactly as its struct describes it. Misuse (a table
// larger than its size code, a sub-block over 255 bytes) aborts: the writer
// serves tests and generators, which must not make such streams by accident.
#include "tools/gifwrite/gifWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Builds a GIF stream by appending to `bytes`, the only state the calls share, so the order of
// calls is the order of blocks and is left to the caller. Block methods write fixed fields through
// u8 and u16 and hand variable data to subBlocks or subBlockList, which add the closing zero.
// image() chains the descriptor, optional interlacing, LZW coding and imageData. Broken size rules
// end in misuse, which prints and aborts, so the code after a check can rely on it.
[[noreturn]] void misuse(const char* what)
{
    std::fprintf(stderr, "gifwrite: %s\n", what);
    std::abort();
}

// A negative size code means automatic: 5 colours get code 2, room for 8. The automatic code stops
// at 7, so a table of more than 256 colours fails the second check, not the first.
int tableCode(const std::vector<gifColor>& table, int sizeCode)
{
    int code = sizeCode >= 0 ? sizeCode : gifSizeCodeFor(table.size());
    if (code > 7)
        misuse("colour table size code must be 0..7");
    if (table.size() > (size_t(2) << code))
        misuse("colour table larger than its size code allows");
    return code;
}

// A forced 1 with an empty table makes colorTable write black entries only; a forced 0 leaves out
// a table that has colours.
int tableFlag(const std::vector<gifColor>& table, int forced)
{
    return forced >= 0 ? (forced ? 1 : 0) : (table.empty() ? 0 : 1);
}

} // namespace

int gifSizeCodeFor(size_t entries)
{
    int code = 0;
    // 4 entries give code 1 and 5 give code 2. The cap at 7 means the result may not hold
    // `entries`, which tableCode checks afterwards.
    while (code < 7 && (size_t(2) << code) < entries)
        ++code;
    return code;
}

std::vector<uint8_t> gifInterlaceRows(const std::vector<uint8_t>& indices, uint32_t width, uint32_t height)
{
    if (indices.size() != size_t(width) * height)
        misuse("interlaced image needs exactly width x height indices");
    // With 10 rows the passes take 0 8, then 4, then 2 6, then 1 3 5 7 9: each row exactly once.
    static const uint32_t starts[4] = {0, 4, 2, 1};
    static const uint32_t steps[4] = {8, 8, 4, 2};
    std::vector<uint8_t> stored;
    stored.reserve(indices.size());
    for (int pass = 0; pass < 4; ++pass)
        for (uint32_t row = starts[pass]; row < height; row += steps[pass])
            stored.insert(stored.end(), indices.begin() + size_t(row) * width,
                          indices.begin() + size_t(row + 1) * width);
    return stored;
}

gifWriter& gifWriter::header(const std::string& version)
{
    if (version.size() != 6)
        misuse("a header is six characters");
    bytes.insert(bytes.end(), version.begin(), version.end());
    return *this;
}

// Always writes the full 3 * 2^(sizeCode + 1) bytes, since a reader works out the table's length
// from the size code alone. Five colours with code 2 take 24 bytes, the last three entries black.
void gifWriter::colorTable(const std::vector<gifColor>& table, int sizeCode)
{
    size_t entries = size_t(2) << sizeCode;
    for (size_t i = 0; i < entries; ++i) {
        gifColor c = i < table.size() ? table[i] : gifColor{};
        bytes.push_back(c.red);
        bytes.push_back(c.green);
        bytes.push_back(c.blue);
    }
}

gifWriter& gifWriter::screen(const gifScreen& s)
{
    int code = tableCode(s.globalTable, s.sizeCode);
    int flag = tableFlag(s.globalTable, s.globalTableFlag);
    if (s.colorResolution < 1 || s.colorResolution > 8)
        misuse("colour resolution must be 1..8");
    u16(s.width);
    u16(s.height);
    // Flag in bit 7, resolution minus one in bits 4 to 6, sort in bit 3, size code below. A table
    // of 4 with resolution 8 gives 0xF1. The size code is written even when the flag is 0, unlike
    // in imageDescriptor.
    u8(uint8_t(flag << 7 | (s.colorResolution - 1) << 4 | (s.sortFlag ? 1 : 0) << 3 | code));
    u8(s.backgroundIndex);
    u8(s.aspectRatio);
    if (flag)
        colorTable(s.globalTable, code);
    return *this;
}

gifWriter& gifWriter::graphicControl(const gifControl& c)
{
    // The method has three bits, 2 to 4; a larger value would spill into the bits above.
    if (c.disposalMethod > 7)
        misuse("disposal method must be 0..7");
    u8(0x21);
    u8(0xF9);
    u8(c.blockSize);
    u8(uint8_t(c.disposalMethod << 2 | (c.userInputFlag ? 1 : 0) << 1 | (c.transparencyFlag ? 1 : 0)));
    u16(c.delayTime);
    u8(c.transparentIndex);
    u8(c.terminator);
    return *this;
}

gifWriter& gifWriter::imageDescriptor(const gifFrame& f)
{
    int code = tableCode(f.localTable, f.sizeCode);
    int flag = tableFlag(f.localTable, f.localTableFlag);
    u8(0x2C);
    u16(f.left);
    u16(f.top);
    u16(f.width);
    u16(f.height);
    u8(uint8_t(flag << 7 | (f.interlaceFlag ? 1 : 0) << 6 | (f.sortFlag ? 1 : 0) << 5 | (flag ? code : 0)));
    if (flag)
        colorTable(f.localTable, code);
    return *this;
}

gifWriter& gifWriter::image(const gifFrame& frame, const std::vector<uint8_t>& indices,
                            const gifImageOptions& options)
{
    gifLzwOptions lzw = options.lzw;
    // Settled before encoding because the encoder and the byte in front of the data must agree on
    // it. Interlacing only reorders rows, so the unordered indices give the same answer.
    if (lzw.minimumCodeSize == 0)
        lzw.minimumCodeSize = gifMinimumCodeSizeFor(indices);
    imageDescriptor(frame);
    // Both branches yield a temporary vector (a copy when not interlaced), which the reference
    // keeps alive until the function returns.
    const std::vector<uint8_t>& stored =
        frame.interlaceFlag ? gifInterlaceRows(indices, frame.width, frame.height) : indices;
    return imageData(uint8_t(lzw.minimumCodeSize), gifLzwEncode(stored, lzw), options.subBlockSize);
}

gifWriter& gifWriter::imageData(uint8_t minimumCodeSize, const std::vector<uint8_t>& data, int subBlockSize)
{
    u8(minimumCodeSize);
    return subBlocks(data, subBlockSize);
}

gifWriter& gifWriter::comment(const std::string& text)
{
    u8(0x21);
    u8(0xFE);
    return subBlocks(std::vector<uint8_t>(text.begin(), text.end()));
}

gifWriter& gifWriter::application(const std::string& identifier, const std::string& authentication,
                                  const std::vector<std::vector<uint8_t>>& blocks)
{
    if (identifier.size() != 8 || authentication.size() != 3)
        misuse("an application extension has an 8-byte identifier and a 3-byte code");
    u8(0x21);
    u8(0xFF);
    // 8 identifier bytes plus 3 code bytes form the first sub-block.
    u8(11);
    bytes.insert(bytes.end(), identifier.begin(), identifier.end());
    bytes.insert(bytes.end(), authentication.begin(), authentication.end());
    return subBlockList(blocks);
}

gifWriter& gifWriter::loopForever(uint16_t loops)
{
    // One sub-block of three bytes: 1, then the count, low byte first; 300 loops give 1, 44, 1.
    return application("NETSCAPE", "2.0", {{1, uint8_t(loops), uint8_t(loops >> 8)}});
}

gifWriter& gifWriter::plainText(const std::string& text, uint16_t left, uint16_t top, uint16_t width,
                                uint16_t height)
{
    u8(0x21);
    u8(0x01);
    // Four 16-bit grid fields and four single bytes make 12; the text follows in its own
    // sub-blocks.
    u8(12);
    u16(left);
    u16(top);
    u16(width);
    u16(height);
    u8(8); // cell width
    u8(8); // cell height
    u8(1); // foreground index
    u8(0); // background index
    return subBlocks(std::vector<uint8_t>(text.begin(), text.end()));
}

gifWriter& gifWriter::trailer() { return u8(0x3B); }

gifWriter& gifWriter::raw(const std::vector<uint8_t>& data)
{
    bytes.insert(bytes.end(), data.begin(), data.end());
    return *this;
}

gifWriter& gifWriter::u8(uint8_t value)
{
    bytes.push_back(value);
    return *this;
}

gifWriter& gifWriter::u16(uint16_t value)
{
    bytes.push_back(uint8_t(value));
    bytes.push_back(uint8_t(value >> 8));
    return *this;
}

gifWriter& gifWriter::subBlocks(const std::vector<uint8_t>& data, int subBlockSize)
{
    if (subBlockSize < 1 || subBlockSize > 255)
        misuse("sub-block size must be 1..255");
    // 600 bytes at size 255 become sub-blocks of 255, 255 and 90. Empty data writes the terminator
    // alone.
    for (size_t at = 0; at < data.size(); at += size_t(subBlockSize)) {
        size_t n = std::min(data.size() - at, size_t(subBlockSize));
        u8(uint8_t(n));
        bytes.insert(bytes.end(), data.begin() + at, data.begin() + at + n);
    }
    return u8(0);
}

gifWriter& gifWriter::subBlockList(const std::vector<std::vector<uint8_t>>& blocks)
{
    for (const std::vector<uint8_t>& block : blocks) {
        if (block.size() > 255)
            misuse("a sub-block holds at most 255 bytes");
        // An empty element writes a length of 0, the same byte as the terminator, so a reader ends
        // the block there.
        u8(uint8_t(block.size()));
        raw(block);
    }
    return u8(0);
}
