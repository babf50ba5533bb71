// The layout of a block by its first bytes, as either way of reading names
// it: read like browsers by the first byte (an extension of any label is
// its label and sub-blocks), classic by the second unless the first is an
// image separator (an extension's header as long as its kind's fixed part).
#include "gif/gifBlockLayout.h"

namespace {
constexpr uint8_t extensionIntroducer = 0x21;
constexpr uint8_t imageSeparator = 0x2C;
constexpr uint8_t trailer = 0x3B;
constexpr uint8_t graphicControlLabel = 0xF9;
constexpr uint8_t commentLabel = 0xFE;
constexpr uint8_t plainTextLabel = 0x01;
constexpr uint8_t applicationLabel = 0xFF;

constexpr uint32_t graphicControlBytes = 8;
constexpr uint32_t imageDescriptorBytes = 10;
constexpr uint32_t extensionHeaderBytes = 2;    // introducer, label
constexpr uint32_t plainTextHeaderBytes = 15;   // introducer, label, size, text grid and colours
constexpr uint32_t applicationHeaderBytes = 14; // introducer, label, size, identifier, authentication

gifBlockLayout layout(gifBlockKind kind, uint8_t marker, uint32_t fixedBytes, uint32_t chainAt)
{
    gifBlockLayout block;
    block.kind = kind;
    block.marker = marker;
    block.fixedBytes = fixedBytes;
    block.chainAt = chainAt;
    return block;
}

gifBlockLayout extension(uint8_t marker, uint32_t headerBytes)
{
    return layout(gifBlockKind::extension, marker, headerBytes, headerBytes);
}
} // namespace

gifBlockLayout gifBlockLayoutAt(const uint8_t* first, size_t available, const gifSwitches& switches)
{
    if (available == 0)
        return {};
    const bool standard = switches.readsLikeBrowsers;
    if (first[0] == trailer)
        return layout(gifBlockKind::trailer, trailer, 1, 0);
    if (standard && first[0] != extensionIntroducer && first[0] != imageSeparator)
        return layout(gifBlockKind::none, 0, 0, 0);
    // Even an image separator is read only with the byte after it there.
    if (available < 2)
        return {};
    // Classic names the block by its second byte unless the first is an
    // image separator, so that any byte before 0x2C makes an image; read
    // like browsers only 0x2C does (0x21 0x2C is an extension of that label).
    const uint8_t label = first[1];
    if (first[0] == imageSeparator || (!standard && label == imageSeparator))
        return layout(gifBlockKind::image, imageSeparator, imageDescriptorBytes, 0);
    // A graphic control is read as its 8 bytes whatever its size byte says:
    // read like browsers it is then stepped over by its sub-blocks from its
    // size byte on, so its end may lie before its eighth byte.
    if (label == graphicControlLabel)
        return layout(gifBlockKind::graphicControl, graphicControlLabel, graphicControlBytes,
                      standard ? extensionHeaderBytes : 0);
    if (standard) {
        const bool named = label == commentLabel || label == plainTextLabel || label == applicationLabel;
        return extension(named ? label : extensionIntroducer, extensionHeaderBytes);
    }
    if (label == commentLabel)
        return extension(commentLabel, extensionHeaderBytes);
    if (label == plainTextLabel)
        return extension(plainTextLabel, plainTextHeaderBytes);
    if (label == applicationLabel)
        return extension(applicationLabel, applicationHeaderBytes);
    return layout(gifBlockKind::none, 0, 0, 0);
}

bool gifWalkChain(const uint8_t* bytes, size_t length, size_t& at, size_t& payload)
{
    while (at < length) {
        const size_t size = bytes[at];
        if (size == 0) {
            ++at;
            return true;
        }
        if (size > length - at - 1)
            return false;
        at += size + 1;
        payload += size;
    }
    return false;
}
