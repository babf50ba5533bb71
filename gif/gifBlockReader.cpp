// readNextBlock and its steps: one block of a GIF stream at the read
// position (an image, a graphic control, a skipped extension or the trailer)
// into the model. Nothing at or past streamLength is ever read; every failure
// is the result noBlock with the position the next call reads on from.
#include <cstring>

#include "gif/gifBlockLayout.h"
#include "gif/gifMemory.h"
#include "gif/gifReader.h"

namespace {
constexpr uint32_t graphicControlBytes = gifGraphicControlBytes;
constexpr uint32_t imageDescriptorBytes = 10;
constexpr uint32_t colorTableBytes = 768;
constexpr uint32_t extensionHeaderBytes = 2; // introducer, label
constexpr uint32_t applicationIdentifierBytes = 11;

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
void releaseFrom(gifPartDefenitions& model, growableArray<T*>& list, uint32_t size)
{
    for (uint32_t i = size; i < list.size(); ++i)
        model.releasePart(list.at(i));
    list.truncate(size);
}

// The application identifiers whose first sub-block of id 1 is a loop count.
bool namesLoopExtension(const uint8_t* identifier)
{
    return std::memcmp(identifier, "NETSCAPE2.0", applicationIdentifierBytes) == 0 ||
           std::memcmp(identifier, "ANIMEXTS1.0", applicationIdentifierBytes) == 0;
}
} // namespace

std::string gifReader::imagesWithinLimits(uint64_t images) const
{
    if (images <= limits.images)
        return "";
    return gifLimitPassed("images", limits.images, "more than " + std::to_string(limits.images) + " images");
}

std::string gifReader::listedImageWithinLimits(uint32_t image, const gifImageDescriptor& descriptor,
                                               uint32_t dataBytes, uint8_t minimumCodeSize) const
{
    std::string over = imagesWithinLimits(uint64_t(image) + 1);
    if (!over.empty())
        return over;
    const uint64_t pixels =
        gifDecodedPixelsAtMost(descriptor.width, descriptor.height, dataBytes, minimumCodeSize);
    if (pixels <= limits.pixelsPerImage)
        return "";
    return gifLimitPassed("pixelsPerImage", limits.pixelsPerImage,
                          "image " + std::to_string(image) + " of " +
                              gifExtentText(descriptor.width, descriptor.height) + " pixels, " +
                              std::to_string(dataBytes) + " bytes of data that decode to up to " +
                              std::to_string(pixels));
}

int32_t gifReader::readNextBlock()
{
    const uint32_t start = readPosition;
    const gifBlockLayout block =
        gifBlockLayoutAt(streamData + start, fits(start, 0) ? streamLength - start : 0, switches());
    switch (block.kind) {
    case gifBlockKind::unknown:
        if (!fits(start, 1)) {
            warn("the stream ends without a trailer");
            return noBlock;
        }
        readPosition = start + 1;
        warn("the stream ends inside a block");
        return noBlock;
    case gifBlockKind::trailer:
        readPosition = start + 1;
        return trailer;
    case gifBlockKind::none:
        // Read like browsers a stray byte; classic an unknown label (no warning there).
        warn("an unknown block (byte " + std::to_string(streamData[start]) + ") at offset " +
             std::to_string(start) + " ends the walk");
        return noBlock;
    case gifBlockKind::image:
        return readImage(start);
    case gifBlockKind::graphicControl:
        return readGraphicControl(start, block);
    case gifBlockKind::extension:
        if (block.marker == applicationMarker[1] && switches().readsLikeBrowsers)
            readLoopCount(start);
        return skipExtension(start, block.chainAt, block.marker);
    }
    return noBlock;
}

bool gifReader::fits(uint32_t at, uint32_t n) const { return at <= streamLength && n <= streamLength - at; }

bool gifReader::walkSubBlocks(uint32_t& at, uint32_t& total, uint8_t* into, bool keepCutBlock) const
{
    total = 0;
    for (;;) {
        if (!fits(at, 1))
            return false;
        uint32_t length = streamData[at++];
        if (length == 0)
            return true;
        if (!fits(at, length)) {
            if (keepCutBlock) {
                length = streamLength - at;
                if (into)
                    std::memcpy(into + total, streamData + at, length);
                at = streamLength;
                total += length;
            }
            return false;
        }
        if (into)
            std::memcpy(into + total, streamData + at, length);
        at += length;
        total += length;
    }
}

bool gifReader::measureSubBlocks(uint32_t& at, uint32_t& total, bool keepCutBlock) const
{
    size_t position = at, payload = 0;
    const bool whole = gifWalkChain(streamData, streamLength, position, payload);
    if (!whole && position < streamLength) {
        // The sub-block whose length byte is at `position` runs past the end.
        if (keepCutBlock) {
            payload += streamLength - position - 1;
            position = streamLength;
        } else {
            ++position; // the walk stops past the length byte
        }
    }
    at = uint32_t(position);
    total = uint32_t(payload);
    return whole;
}

// An extension passed over: `headerBytes` from `start`, then its sub-blocks.
int32_t gifReader::skipExtension(uint32_t start, uint32_t headerBytes, uint8_t kind)
{
    if (!fits(start, headerBytes))
        return noBlock;
    uint32_t at = start + headerBytes;
    uint32_t total;
    bool whole = measureSubBlocks(at, total);
    readPosition = at;
    if (!whole)
        warn("the stream ends inside an extension");
    return whole ? kind : noBlock;
}

void gifReader::readLoopCount(uint32_t start)
{
    const gifSwitches& rule = switches();
    const uint32_t identifier = start + extensionHeaderBytes;
    if ((loopExtension && !rule.lastLoopExtensionWins) || !fits(identifier, 1 + applicationIdentifierBytes) ||
        streamData[identifier] != applicationIdentifierBytes || !namesLoopExtension(streamData + identifier + 1))
        return;
    const uint32_t loop = identifier + 1 + applicationIdentifierBytes;
    if (!fits(loop, 4))
        return;
    const bool sizeRead = rule.loopNeedsThreeByteBlock ? streamData[loop] == 3 : streamData[loop] >= 3;
    if (!sizeRead || streamData[loop + 1] != 1)
        return;
    const uint16_t count = littleEndian16(streamData + loop + 2);
    loopExtension = true;
    plays = count == 0 ? 0 : int32_t(count) + 1;
}

// Copies the 8 bytes at `raw` and their decoding onto the graphic control
// lists; 0 when memory runs out (nothing appended).
int32_t gifReader::appendGraphicControl(const uint8_t* raw)
{
    uint8_t* copy = static_cast<uint8_t*>(allocatePart(graphicControlBytes));
    gifGraphicControl* control = static_cast<gifGraphicControl*>(allocatePart(sizeof(gifGraphicControl)));
    if (!copy || !control) {
        releasePart(copy);
        releasePart(control);
        return 0;
    }
    std::memcpy(copy, raw, graphicControlBytes);
    *control = decodeGraphicControl(copy);
    rawGraphicControls.append(copy);
    graphicControls.append(control);
    return 1;
}

// The control's 8 bytes, whatever its size byte says (`block` their layout).
// Classic: the control goes onto the lists at once and the block ends there.
// Standard: it is held until the next image (a later control replaces it),
// and the block is stepped over by its sub-blocks from its size byte on.
int32_t gifReader::readGraphicControl(uint32_t start, const gifBlockLayout& block)
{
    const uint8_t kind = graphicControlMarker[1];
    if (!fits(start, block.fixedBytes)) {
        warn("the stream ends inside a graphic control");
        return noBlock;
    }
    std::memcpy(lastRawGraphicControl, streamData + start, graphicControlBytes);
    readPosition = start + graphicControlBytes;
    if (block.chainAt != 0) {
        controlPending = false;
        int32_t skipped = skipExtension(start, block.chainAt, kind);
        controlPending = skipped == kind;
        return skipped;
    }
    return appendGraphicControl(lastRawGraphicControl) ? kind : noBlock;
}

// A failed image takes back every entry it appended, so the entries of the
// images after it stay at their images' indices.
void gifReader::dropImageFrom(uint32_t images)
{
    releaseFrom(*this, rawImageDescriptors, images);
    releaseFrom(*this, imageDescriptors, images);
    releaseFrom(*this, localColorTables, images);
    releaseFrom(*this, minimumCodeSizes, images);
    releaseFrom(*this, imageData, images);
    imageDataSizes.truncate(images);
}

// The image's minimum code size onto its list; false without the memory.
bool gifReader::appendCodeSize(uint8_t size)
{
    uint8_t* codeSize = static_cast<uint8_t*>(allocatePart(1));
    if (!codeSize)
        return false;
    codeSize[0] = size;
    minimumCodeSizes.append(codeSize);
    return true;
}

// The last entries of an image whose descriptor, table and code size are
// listed: its data and, read like browsers, the control that applies to it.
// False without the memory (the data is the caller's to release).
bool gifReader::listImageData(uint64_t pixels, uint8_t* data, uint32_t size)
{
    const bool standard = switches().readsLikeBrowsers;
    if (standard && controlPending && !appendGraphicControl(lastRawGraphicControl))
        return false;
    if (standard && !controlPending) {
        rawGraphicControls.append(nullptr);
        graphicControls.append(nullptr);
    }
    imageData.append(data);
    imageDataSizes.append(size);
    if (standard) {
        controlPending = false;
        pixelsListed += pixels;
    }
    return true;
}

// The descriptor, the local table, the code size and the data. Classic: an
// image cut anywhere, or with no data, is dropped. Read like browsers, an
// image cut inside its data keeps the bytes that are there (even none), and
// the control that applies to it joins the lists with it; with
// cutImageIsAFrame an image cut anywhere after its descriptor is kept too,
// with what was read (a table cut short is black past its end; no data).
int32_t gifReader::readImage(uint32_t start)
{
    const bool standard = switches().readsLikeBrowsers;
    const uint8_t kind = imageSeparator;
    // The image's place in the lists, and its number in the stream (the
    // images forgotten before it counted in).
    const uint32_t held = imageDescriptors.size();
    const uint32_t imagesBefore = imagesForgotten + held;
    auto fail = [&](const char* problem) -> int32_t {
        warnImage(imagesBefore, problem);
        dropImageFrom(held);
        return noBlock;
    };
    uint64_t pixels = 0;
    // The stream ends after the descriptor: the image is dropped, or kept
    // with what was read and the walk ends there.
    auto cut = [&](const char* problem) -> int32_t {
        if (!switches().cutImageIsAFrame)
            return fail(problem);
        warnImage(imagesBefore, problem);
        const bool sized = minimumCodeSizes.size() > held || appendCodeSize(0);
        if (!sized || !listImageData(pixels, nullptr, 0))
            return fail("out of memory");
        readPosition = streamLength;
        return noBlock;
    };
    if (!fits(start, imageDescriptorBytes))
        return fail("the stream ends inside the image descriptor");
    std::memcpy(lastRawImageDescriptor, streamData + start, imageDescriptorBytes);
    readPosition = start + imageDescriptorBytes;

    const gifImageDescriptor decoded = decodeImageDescriptor(lastRawImageDescriptor);
    pixels = uint64_t(decoded.width) * decoded.height;
    if (standard && pixels > pixelBudget - pixelsListed) {
        warnImage(imagesBefore, "its pixels would pass the budget of " + std::to_string(pixelBudget) +
                                    " decoded pixels; it and the images after it are left out");
        limitPassed = gifLimitPassed("decodedPixels", pixelBudget,
                                     std::to_string(pixelsListed + pixels) + " pixels in the first " +
                                         std::to_string(imagesBefore + 1) + " images");
        return overBudget;
    }
    // Past a limit the walk ends as at the budget (see leaveOutFrom).
    auto leaveOutFrom = [&](std::string over) -> int32_t {
        warnImage(imagesBefore, over + "; it and the images after it are left out");
        limitPassed = std::move(over);
        dropImageFrom(held);
        readPosition = start;
        return overBudget;
    };
    if (standard && imagesBefore >= limits.images)
        return leaveOutFrom(imagesWithinLimits(imagesBefore + 1));

    uint8_t* raw = static_cast<uint8_t*>(allocatePart(imageDescriptorBytes));
    gifImageDescriptor* descriptor = static_cast<gifImageDescriptor*>(allocatePart(sizeof(gifImageDescriptor)));
    if (!raw || !descriptor) {
        releasePart(raw);
        releasePart(descriptor);
        return fail("out of memory");
    }
    std::memcpy(raw, lastRawImageDescriptor, imageDescriptorBytes);
    *descriptor = decoded;
    rawImageDescriptors.append(raw);
    imageDescriptors.append(descriptor);

    if (descriptor->localTableFlag) {
        // Zeroed, so the entries past those the stream declares are black.
        uint8_t* table = static_cast<uint8_t*>(allocatePart(colorTableBytes, true));
        if (!table)
            return fail("out of memory");
        localColorTables.append(table);
        uint32_t entries = uint32_t(2) << descriptor->localTableSize;
        for (uint32_t entry = 0; entry < entries; ++entry) {
            if (!fits(readPosition, 3))
                return cut("the stream ends inside the local colour table");
            std::memcpy(table + 3 * entry, streamData + readPosition, 3);
            readPosition += 3;
        }
    } else {
        localColorTables.append(nullptr);
    }

    if (!fits(readPosition, 1))
        return cut("the stream ends before the image's data");
    if (!appendCodeSize(streamData[readPosition]))
        return fail("out of memory");
    ++readPosition;

    // Measured first, then copied once into a buffer of exactly its size.
    uint32_t at = readPosition;
    uint32_t total;
    const bool whole = measureSubBlocks(at, total, standard);
    if (standard) {
        std::string over = listedImageWithinLimits(imagesBefore, decoded, total, *minimumCodeSizes.at(held));
        if (!over.empty())
            return leaveOutFrom(std::move(over));
    }
    if (!whole && !standard)
        return fail("the stream ends inside the image's data");
    if (total == 0 && !standard) {
        readPosition = at - 1;
        return fail("the image has no data");
    }
    uint8_t* data = nullptr;
    if (total > 0 && imageDataInSubBlocks) {
        // Read where it lies: the entry is the first length byte. loadFile's
        // block is the arena's from the first image on.
        if (streamInOwnBlock() && !streamAdopted) {
            partArena.adopt(ownStreamBlock);
            streamAdopted = true;
        }
        data = const_cast<uint8_t*>(streamData) + readPosition;
        readPosition = at;
    } else if (total > 0) {
        data = allocateImageData(total);
        if (!data)
            return fail("out of memory");
        walkSubBlocks(readPosition, total, data, standard);
    } else {
        readPosition = at;
    }
    if (!listImageData(pixels, data, total)) {
        releaseImageDataBlock(data);
        return fail("out of memory");
    }
    if (standard && !whole)
        warnImage(imagesBefore, "the stream ends inside the image's data");
    return kind;
}
