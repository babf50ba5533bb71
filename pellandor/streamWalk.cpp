// The block walk: header, screen descriptor and global table, then blocks by
// their first byte (0x21 an extension, 0x2C an image, 0x3B the trailer), each
// walked to the end of its sub-block chain. Each byte is looked at about once
// however the stream is cut, so walking a stream that comes in pieces costs
// what walking it whole does.
#include "pellandor/streamWalk.h"

#include <cstring>

namespace pellandor {
namespace {

constexpr std::size_t headerBytes = 6;
constexpr std::size_t screenBytes = 7;
constexpr std::size_t imageDescriptorBytes = 10;

// Bytes of the colour table a packed field of a screen or image descriptor declares.
std::size_t tableBytes(std::uint8_t packed) { return packed & 0x80 ? 3u << ((packed & 7) + 1) : 0; }

bool gifHeader(const std::uint8_t* bytes)
{
    return std::memcmp(bytes, "GIF87a", headerBytes) == 0 || std::memcmp(bytes, "GIF89a", headerBytes) == 0;
}

} // namespace

bool streamWalk::walkChain(const std::uint8_t* bytes, std::size_t length)
{
    while (chainAt < length) {
        const std::uint8_t size = bytes[chainAt];
        chainAt += std::size_t(size) + 1;
        if (size == 0)
            return true;
    }
    return false;
}

void streamWalk::walk(const std::uint8_t* bytes, std::size_t length)
{
    if (refused || streamEnded)
        return;
    if (!screenDone) {
        if (length < headerBytes)
            return;
        if (!gifHeader(bytes)) {
            refused = true;
            return;
        }
        if (length < headerBytes + screenBytes)
            return;
        width = bytes[6] | bytes[7] << 8;
        height = bytes[8] | bytes[9] << 8;
        const std::size_t end = headerBytes + screenBytes + tableBytes(bytes[headerBytes + 4]);
        if (length < end)
            return;
        screenDone = true;
        blockStart = end;
    }
    while (blockStart < length) {
        const std::uint8_t kind = bytes[blockStart];
        if (chainAt == 0) {
            // The block's fixed part, up to where its sub-blocks begin.
            std::size_t fixed;
            if (kind == 0x21) {
                fixed = 2;
            } else if (kind == 0x2C) {
                if (length - blockStart < imageDescriptorBytes)
                    return;
                fixed = imageDescriptorBytes + tableBytes(bytes[blockStart + 9]) + 1; // and the LZW code size
            } else {
                // The trailer, or a byte no reader reads on past.
                streamEnded = true;
                atTrailer = kind == 0x3B;
                blockStart += atTrailer ? 1 : 0;
                return;
            }
            if (length - blockStart < fixed)
                return;
            chainAt = blockStart + fixed;
        }
        if (!walkChain(bytes, length))
            return;
        if (kind == 0x2C)
            ++images;
        blockStart = chainAt;
        chainAt = 0;
    }
}

} // namespace pellandor
