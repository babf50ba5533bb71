// Reads a GIF89a file into the model: loadFile reads the whole file with one
// read, parseStream checks the header, decodes the screen descriptor and the
// global table, walks the blocks with readNextBlock (at most 128 calls) and
// decodes every image it counted into the model's index buffers.
//
// The cursor (streamData, streamLength, readPosition) is set only while a
// parse runs: parseStream puts it back as it found it, so a caller's bytes
// are never taken over, and outside loadFile the cursor is empty.
#pragma once

#include <cstdint>

#include "gif/gifDecompressor.h"
#include "gif/gifPartDefenitions.h"
#include "platform/core/wideString.h"

class gifReader : public gifPartDefenitions, public gifDecompressor {
public:
    // The block reader's result when no block can be read at the position.
    static constexpr int32_t noBlock = 0xFFFF;
    // Most calls of readNextBlock in one parse, so most images of a stream.
    static constexpr int32_t maximumBlocks = 128;

    // initialCapacity: the decoder's initial output buffer size in bytes.
    explicit gifReader(uint32_t initialCapacity);
    ~gifReader() override;

    // 1 when the file was read and parsed and its last image decoded, else 0.
    // Shows no message of its own (the decoding does).
    int32_t loadFile(wideString path);
    // Parses a whole stream held by the caller into an empty model; 1 or 0 as
    // loadFile. Does not keep or take over the bytes.
    int32_t parseStream(const uint8_t* data, uint32_t length);
    // Reads one block at readPosition into the model and returns its marker
    // byte (0x3B, 0x2C, 0xF9, 0xFE, 0x01, 0xFF) or noBlock.
    int32_t readNextBlock();

    const uint8_t* streamData;
    uint32_t streamLength;
    uint32_t readPosition;
};
