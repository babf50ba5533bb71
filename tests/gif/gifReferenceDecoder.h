// The reference LZW decoder the tests and the decode fuzz target compare the
// fast decompress with, input by input: the same decode done the plain way,
// from the decoder's own parts, under the same edges (decoder.lzwEdges).
#pragma once

#include <cstdint>

#include "gif/gifDecompressor.h"

// decompress's decode done from initRoots' filling, readCode, the heap
// strings and reserveOutput on `decoder`, with decompress's result,
// indices, messages and hand-over. Never used to load.
int32_t gifReferenceDecompress(gifDecompressor& decoder, const uint8_t* data, uint32_t length, uint8_t** outBuffer,
                               uint32_t* outLength, uint16_t minimumCodeSize);
