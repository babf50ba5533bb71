// The same work done by the two peer decoders, when they are built in: giflib
// decoding a stream held in memory to colour indices (DGifOpen with a read
// callback, then DGifSlurp), and stb_image decoding and compositing every
// frame of a GIF to RGBA. Each returns false when the peer is not built in or
// refuses the stream.
#pragma once

#include <cstdint>
#include <vector>

bool giflibBuiltIn();
bool stbImageBuiltIn();

// Decodes every image to indices and frees the result; `indexBytes`
// receives the number of indices decoded.
bool giflibDecodeToIndices(const std::vector<uint8_t>& stream, uint64_t* indexBytes);

// Decodes and composites every frame to RGBA and frees the result; `frames`
// receives the number of frames.
bool stbImageDecodeFrames(const std::vector<uint8_t>& stream, int* frames);
