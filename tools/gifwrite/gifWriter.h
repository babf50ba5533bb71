// A small GIF writer for tests, fixtures and the generators: each call
// appends one block to `bytes`, so a recipe reads like the stream it makes.
//
//     gifWriter w;
//     w.header();
//     w.screen({.width = 4, .height = 2, .globalTable = gifGrayPalette(4)});
//     w.graphicControl({.disposalMethod = 2, .transparencyFlag = 1, .delayTime = 10, .transparentIndex = 3});
//     w.image({.width = 4, .height = 2}, {0, 1, 2, 3, 3, 2, 1, 0});
//     w.trailer();
//
// Well-formed blocks come from the structs below; anything else (damaged
// streams, odd sizes) from raw(), imageData() with chosen sub-blocks, and
// gifPackCodes() for code lists spelled out by hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gifwrite/gifLzwEncoder.h"
#include "tools/gifwrite/gifQuantizer.h"

// The logical screen descriptor and the global colour table.
struct gifScreen {
    uint16_t width = 1;
    uint16_t height = 1;
    std::vector<gifColor> globalTable; // empty: no global table (flag 0)
    int sizeCode = -1;                 // -1: the smallest code whose 2^(code+1) entries hold the table;
                                       // the table is padded with black to 2^(code+1) entries
    int globalTableFlag = -1;          // -1: 1 when globalTable is not empty; 0 or 1 to force it
    uint8_t colorResolution = 8;       // 1..8, stored minus one
    uint8_t sortFlag = 0;
    uint8_t backgroundIndex = 0;
    uint8_t aspectRatio = 0;
};

// A graphic control extension; the field order is the packed byte's.
struct gifControl {
    uint8_t disposalMethod = 0; // 0..7
    uint8_t userInputFlag = 0;
    uint8_t transparencyFlag = 0;
    uint16_t delayTime = 0; // hundredths of a second
    uint8_t transparentIndex = 0;
    uint8_t blockSize = 4;  // written as given (4 in a well-formed stream)
    uint8_t terminator = 0; // written as given (0 in a well-formed stream)
};

// An image descriptor and its optional local colour table.
struct gifFrame {
    uint16_t left = 0;
    uint16_t top = 0;
    uint16_t width = 1;
    uint16_t height = 1;
    std::vector<gifColor> localTable; // empty: no local table (unless localTableFlag forces one)
    int sizeCode = -1;                // as in gifScreen
    int localTableFlag = -1;          // as gifScreen::globalTableFlag
    uint8_t interlaceFlag = 0;        // 1: image() stores the rows in GIF's four interlace passes
    uint8_t sortFlag = 0;
};

// Encoding choices of one image's data. minimumCodeSize 0 (the default here)
// picks the smallest that holds the indices, at least 2; note that a
// `.lzw = {...}` that names other fields but not minimumCodeSize gets
// gifLzwOptions' own default, 8.
struct gifImageOptions {
    gifLzwOptions lzw = {.minimumCodeSize = 0};
    int subBlockSize = 255; // 1..255
};

class gifWriter {
public:
    std::vector<uint8_t> bytes;

    virtual ~gifWriter() = default;

    // "GIF89a" by default; any six characters are written as given ("GIF87a").
    gifWriter& header(const std::string& version = "GIF89a");
    gifWriter& screen(const gifScreen& screen);
    gifWriter& graphicControl(const gifControl& control);
    // Descriptor, local table, then the LZW data of `indices` (width x height,
    // row by row in natural order), cut into sub-blocks.
    gifWriter& image(const gifFrame& frame, const std::vector<uint8_t>& indices,
                     const gifImageOptions& options = {});
    // The image descriptor and its local table only.
    gifWriter& imageDescriptor(const gifFrame& frame);
    // The minimum code size byte, then `data` in sub-blocks of `subBlockSize`
    // bytes and the terminator.
    gifWriter& imageData(uint8_t minimumCodeSize, const std::vector<uint8_t>& data, int subBlockSize = 255);
    gifWriter& comment(const std::string& text);
    // identifier: 8 characters, authentication: 3; each element of `subBlocks`
    // is written as one sub-block (at most 255 bytes each).
    gifWriter& application(const std::string& identifier, const std::string& authentication,
                           const std::vector<std::vector<uint8_t>>& subBlocks);
    // The common looping extension; 0 loops for ever.
    gifWriter& loopForever(uint16_t loops = 0);
    // A plain text extension with a text grid at (left, top) of the given size.
    gifWriter& plainText(const std::string& text, uint16_t left = 0, uint16_t top = 0, uint16_t width = 8,
                         uint16_t height = 8);
    gifWriter& trailer();

    // Raw access for malformed streams.
    gifWriter& raw(const std::vector<uint8_t>& data);
    gifWriter& u8(uint8_t value);
    gifWriter& u16(uint16_t value); // little-endian
    // `data` cut into sub-blocks of `subBlockSize` bytes, then the terminator 0.
    gifWriter& subBlocks(const std::vector<uint8_t>& data, int subBlockSize = 255);
    // Exactly the given sub-blocks (each at most 255 bytes), then the terminator 0.
    gifWriter& subBlockList(const std::vector<std::vector<uint8_t>>& blocks);

private:
    void colorTable(const std::vector<gifColor>& table, int sizeCode);
};

// The rows of a width x height image reordered into GIF's interlace passes
// (rows 0, 8, 16..; 4, 12..; 2, 6..; 1, 3, 5..), as they are stored.
std::vector<uint8_t> gifInterlaceRows(const std::vector<uint8_t>& indices, uint32_t width, uint32_t height);

// The smallest size code whose 2^(code+1) entries hold `entries` colours.
int gifSizeCodeFor(size_t entries);
