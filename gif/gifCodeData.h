// Where an image's LZW data lies for the decoder to read it: joined in a
// buffer of its own, or in the GIF's sub-blocks as the stream holds them.
#pragma once

#include <cstdint>

// An image's LZW data as a decode reads it: `length` bytes at `data`,
// joined; or, `inSubBlocks`, the payloads of the sub-block chain whose first
// length byte is at `data`, `length` payload bytes in all, read where they
// lie. A chain ends after `length` payload bytes whatever its length bytes
// say, so a cut last sub-block counts with the bytes that are there; every
// byte from `data` to the last of them must be readable.
struct gifCodeData {
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    bool inSubBlocks = false;
};
