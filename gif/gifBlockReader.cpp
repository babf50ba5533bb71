// readNextBlock: one block of a GIF89a stream at the read position (an
// image, a graphic control, a skipped extension or the trailer) into the
// model. Nothing at or past streamLength is ever read; every failure is the
// result noBlock with the position the next call reads on from.
#include <cstring>

#include "gif/gifMemory.h"
#include "gif/gifReader.h"

namespace {
constexpr uint32_t graphicControlBytes = 8;
constexpr uint32_t imageDescriptorBytes = 10;
constexpr uint32_t colorTableBytes = 768;
constexpr uint32_t commentHeaderBytes = 2;      // introducer, label
constexpr uint32_t plainTextHeaderBytes = 15;   // introducer, label, size, text grid and colours
constexpr uint32_t applicationHeaderBytes = 14; // introducer, label, size, identifier, authentication

uint16_t littleEndian16(const uint8_t* bytes) { return uint16_t(bytes[0] | (bytes[1] << 8)); }

gifGraphicControl decodeGraphicControl(const uint8_t* raw)
{
    gifGraphicControl control;
    control.disposalMethod = (raw[3] >> 2) & 7;
    control.userInputFlag = (raw[3] >> 1) & 1;
    control.transparencyFlag = raw[3] & 1;
    control.delayTime = littleEndian16(raw + 4);
    control.transparentIndex = raw[6];
    return control;
}

gifImageDescriptor decodeImageDescriptor(const uint8_t* raw)
{
    gifImageDescriptor descriptor;
    descriptor.left = littleEndian16(raw + 1);
    descriptor.top = littleEndian16(raw + 3);
    descriptor.width = littleEndian16(raw + 5);
    descriptor.height = littleEndian16(raw + 7);
    descriptor.localTableFlag = (raw[9] >> 7) & 1;
    descriptor.interlaceFlag = (raw[9] >> 6) & 1;
    descriptor.sortFlag = (raw[9] >> 5) & 1;
    descriptor.localTableSize = descriptor.localTableFlag ? raw[9] & 7 : 0;
    return descriptor;
}

template <typename T>
void releaseFrom(growableArray<T*>& list, uint32_t size)
{
    for (uint32_t i = size; i < list.size(); ++i)
        gifRelease(list.at(i));
    list.truncate(size);
}
}

int32_t gifReader::readNextBlock()
{
    // n bytes at offset `at` lie inside the stream.
    auto fits = [this](uint32_t at, uint32_t n) { return at <= streamLength && n <= streamLength - at; };
    const uint32_t start = readPosition;
    if (!fits(start, 1))
        return noBlock;
    const uint8_t first = streamData[start];
    readPosition = start + 1;
    if (first == trailer)
        return trailer;
    if (!fits(start, 2))
        return noBlock;
    const uint8_t label = streamData[start + 1];
    readPosition = start;
    const uint8_t kind = first == imageSeparator ? imageSeparator : label;

    // Walks a sub-block chain from `at` to just past its terminating 0 byte;
    // false, with the position where the walk stopped, when it runs past the
    // end. `total` receives the payload bytes; `into` receives the payloads.
    auto walkChain = [&](uint32_t& at, uint32_t& total, uint8_t* into) {
        total = 0;
        for (;;) {
            if (!fits(at, 1))
                return false;
            uint32_t length = streamData[at++];
            if (length == 0)
                return true;
            if (!fits(at, length))
                return false;
            if (into)
                std::memcpy(into + total, streamData + at, length);
            at += length;
            total += length;
        }
    };
    auto skipExtension = [&](uint32_t headerBytes) -> int32_t {
        if (!fits(start, headerBytes))
            return noBlock;
        uint32_t at = start + headerBytes;
        uint32_t total;
        bool whole = walkChain(at, total, nullptr);
        readPosition = at;
        return whole ? kind : noBlock;
    };

    if (kind == commentMarker[1])
        return skipExtension(commentHeaderBytes);
    if (kind == plainTextMarker[1])
        return skipExtension(plainTextHeaderBytes);
    if (kind == applicationMarker[1])
        return skipExtension(applicationHeaderBytes);

    if (kind == graphicControlMarker[1]) {
        if (!fits(start, graphicControlBytes))
            return noBlock;
        std::memcpy(lastRawGraphicControl, streamData + start, graphicControlBytes);
        readPosition = start + graphicControlBytes;
        uint8_t* raw = static_cast<uint8_t*>(gifAllocate(graphicControlBytes));
        gifGraphicControl* control = static_cast<gifGraphicControl*>(gifAllocate(sizeof(gifGraphicControl)));
        if (!raw || !control) {
            gifRelease(raw);
            gifRelease(control);
            return noBlock;
        }
        std::memcpy(raw, lastRawGraphicControl, graphicControlBytes);
        *control = decodeGraphicControl(raw);
        rawGraphicControls.append(raw);
        graphicControls.append(control);
        return kind;
    }

    if (kind != imageSeparator)
        return noBlock;

    if (!fits(start, imageDescriptorBytes))
        return noBlock;
    std::memcpy(lastRawImageDescriptor, streamData + start, imageDescriptorBytes);
    readPosition = start + imageDescriptorBytes;

    // A failed image takes back every entry it appended, so the entries of
    // the images after it stay at their images' indices.
    const uint32_t imagesBefore = imageDescriptors.size();
    auto fail = [&]() -> int32_t {
        releaseFrom(rawImageDescriptors, imagesBefore);
        releaseFrom(imageDescriptors, imagesBefore);
        releaseFrom(localColorTables, imagesBefore);
        releaseFrom(minimumCodeSizes, imagesBefore);
        releaseFrom(imageData, imagesBefore);
        imageDataSizes.truncate(imagesBefore);
        return noBlock;
    };

    uint8_t* raw = static_cast<uint8_t*>(gifAllocate(imageDescriptorBytes));
    gifImageDescriptor* descriptor = static_cast<gifImageDescriptor*>(gifAllocate(sizeof(gifImageDescriptor)));
    if (!raw || !descriptor) {
        gifRelease(raw);
        gifRelease(descriptor);
        return noBlock;
    }
    std::memcpy(raw, lastRawImageDescriptor, imageDescriptorBytes);
    *descriptor = decodeImageDescriptor(raw);
    rawImageDescriptors.append(raw);
    imageDescriptors.append(descriptor);

    if (descriptor->localTableFlag) {
        // Zeroed, so the entries past those the stream declares are black.
        uint8_t* table = static_cast<uint8_t*>(gifAllocateZeroed(colorTableBytes));
        if (!table)
            return fail();
        localColorTables.append(table);
        uint32_t entries = uint32_t(2) << descriptor->localTableSize;
        for (uint32_t entry = 0; entry < entries; ++entry) {
            if (!fits(readPosition, 3))
                return fail();
            std::memcpy(table + 3 * entry, streamData + readPosition, 3);
            readPosition += 3;
        }
    } else {
        localColorTables.append(nullptr);
    }

    if (!fits(readPosition, 1))
        return fail();
    uint8_t* codeSize = static_cast<uint8_t*>(gifAllocate(1));
    if (!codeSize)
        return fail();
    codeSize[0] = streamData[readPosition++];
    minimumCodeSizes.append(codeSize);

    // Measured first, then copied once into a buffer of exactly its size.
    uint32_t at = readPosition;
    uint32_t total;
    if (!walkChain(at, total, nullptr))
        return fail();
    if (total == 0) {
        readPosition = at - 1;
        return fail();
    }
    uint8_t* data = static_cast<uint8_t*>(gifAllocate(total));
    if (!data)
        return fail();
    walkChain(readPosition, total, data);
    imageData.append(data);
    imageDataSizes.append(total);
    return kind;
}
