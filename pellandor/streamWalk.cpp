// The block walk: header, screen descriptor and global table, then block
// after block as gifBlockLayoutAt names it, each walked to the end of its
// sub-block chain by gifWalkChain, the functions the gif reader reads the
// blocks by. Each byte is looked at about once however the stream is cut,
// so walking a stream that comes in pieces costs what walking it whole does.
#include "pellandor/streamWalk.h"

#include <cstring>

#include "gif/gifBlockLayout.h"

namespace pellandor {
namespace {

constexpr std::size_t headerBytes = 6;
constexpr std::size_t screenBytes = 7;

bool gifHeader(const std::uint8_t* bytes)
{
    return std::memcmp(bytes, "GIF87a", headerBytes) == 0 || std::memcmp(bytes, "GIF89a", headerBytes) == 0;
}

} // namespace

void streamWalk::forget(std::size_t dropped)
{
    blockStart -= dropped;
    if (chainAt != 0)
        chainAt -= dropped; // still past blockStart, so never 0
}

bool streamWalk::beginBlock(const std::uint8_t* bytes, std::size_t length)
{
    const std::size_t available = length - blockStart;
    const gifBlockLayout block = gifBlockLayoutAt(bytes + blockStart, available, *switches);
    if (block.kind == gifBlockKind::unknown || available < block.fixedBytes)
        return false;
    if (block.kind == gifBlockKind::trailer || block.kind == gifBlockKind::none) {
        // The trailer, or a byte no reader reads on past.
        streamEnded = true;
        atTrailer = block.kind == gifBlockKind::trailer;
        blockStart += atTrailer ? 1 : 0;
        return false;
    }
    std::size_t chain = block.chainAt;
    inImage = block.kind == gifBlockKind::image;
    if (inImage) {
        chain = gifImageHeadBytes(bytes + blockStart);
        if (available < chain)
            return false;
    }
    if (chain == 0)
        blockStart += block.fixedBytes; // a classic graphic control: its 8 bytes are all of it
    else
        chainAt = blockStart + chain;
    return true;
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
        const std::size_t end = headerBytes + screenBytes + gifColorTableBytes(bytes[headerBytes + 4]);
        if (length < end)
            return;
        screenDone = true;
        blockStart = end;
    }
    while (blockStart < length) {
        if (chainAt == 0) {
            if (!beginBlock(bytes, length))
                return;
            if (chainAt == 0)
                continue;
        }
        std::size_t payload = 0;
        if (!gifWalkChain(bytes, length, chainAt, payload))
            return;
        if (inImage)
            ++images;
        blockStart = chainAt;
        chainAt = 0;
    }
}

} // namespace pellandor
