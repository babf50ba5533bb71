// Construction and emptying of the parsed-stream model.
#include "gif/gifPartDefenitions.h"

#include <cstring>

#include "gif/gifMemory.h"

namespace {
// `owned`: the elements are blocks of their own, to be freed one by one.
template <typename T>
void releaseElements(growableArray<T*>& list, bool owned = true)
{
    for (uint32_t i = 0; owned && i < list.size(); ++i)
        gifRelease(list.at(i)); // null placeholders pass through free() harmlessly
    list.removeAll();
}
} // namespace

gifPartDefenitions::gifPartDefenitions()
{
    static const uint8_t signature[6] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61};
    std::memcpy(expectedSignature, signature, sizeof expectedSignature);
    trailer = 0x3B;
    blockTerminator = 0x00;
    imageSeparator = 0x2C;
    graphicControlMarker[0] = 0x21;
    graphicControlMarker[1] = 0xF9;
    commentMarker[0] = 0x21;
    commentMarker[1] = 0xFE;
    plainTextMarker[0] = 0x21;
    plainTextMarker[1] = 0x01;
    applicationMarker[0] = 0x21;
    applicationMarker[1] = 0xFF;

    std::memset(header, 0, sizeof header);
    std::memset(rawScreenDescriptor, 0, sizeof rawScreenDescriptor);
    screenDescriptor = {};
    std::memset(globalColorTable, 0, sizeof globalColorTable);
    std::memset(lastRawGraphicControl, 0, sizeof lastRawGraphicControl);
    std::memset(lastRawImageDescriptor, 0, sizeof lastRawImageDescriptor);

    indexBuffers.setGrowBy(1);
    setPartListGrowth(1);
}

// Covers the seven lists whose elements come from allocatePart or allocateImageData. indexBuffers
// stays out, since decoded buffers are never carved from the arena, and keeps the step of 1 the
// constructor gave it.
void gifPartDefenitions::setPartListGrowth(int step)
{
    rawGraphicControls.setGrowBy(step);
    graphicControls.setGrowBy(step);
    rawImageDescriptors.setGrowBy(step);
    imageDescriptors.setGrowBy(step);
    localColorTables.setGrowBy(step);
    minimumCodeSizes.setGrowBy(step);
    imageData.setGrowBy(step);
}

void gifPartDefenitions::keepPartsFor(bool inArena, size_t expectedBytes)
{
    // The mode may change only while no part is alive: releasePart and clearParts choose how to
    // free from partsInArena as it stands at that moment, and a part carries no mark of where it
    // came from.
    if (!rawGraphicControls.empty() || !rawImageDescriptors.empty() || partArena.newestBlock)
        return;
    partsInArena = inArena;
    // With 0 the arena takes its ordinary block size for the first block too.
    partArena.expect(inArena ? expectedBytes : 0);
    // Lists of arena parts grow by an eighth, not one element at a time: a
    // thousand images then cost a few dozen copies of each list, not a
    // thousand.
    setPartListGrowth(inArena ? growableArray<uint8_t*>::defaultGrowth : 1);
}

void* gifPartDefenitions::allocatePart(size_t size, bool zeroed)
{
    if (partsInArena)
        return partArena.allocate(size, zeroed);
    return zeroed ? gifAllocateZeroed(size) : gifAllocate(size);
}

void gifPartDefenitions::releasePart(void* part)
{
    // An arena part's room is not reused; it comes back when the whole arena is released.
    if (!partsInArena)
        gifRelease(part);
}

uint8_t* gifPartDefenitions::allocateImageData(size_t size)
{
    // imageDataApart must hold the same value here and at the release, which tests it again to
    // tell a separate block from a part.
    return static_cast<uint8_t*>(imageDataApart ? gifAllocate(size) : allocatePart(size));
}

void gifPartDefenitions::releaseImageDataBlock(uint8_t* data)
{
    if (imageDataApart)
        gifRelease(data);
    else
        releasePart(data);
}

void gifPartDefenitions::releaseImageData(uint32_t image)
{
    if (!imageDataApart || image >= imageData.size() || !imageData.at(image))
        return;
    gifRelease(imageData.at(image));
    // The null entry keeps later images at their places and lets clearParts pass over it. The size
    // of 0 is what decodeImage tests to report an image without data.
    imageData.setAt(image, nullptr);
    imageDataSizes.setAt(image, 0);
}

gifPartDefenitions::~gifPartDefenitions() { clearParts(); }

void gifPartDefenitions::clearParts()
{
    // Read before keepPartsFor below resets partsInArena.
    const bool owned = !partsInArena;
    releaseElements(rawGraphicControls, owned);
    releaseElements(graphicControls, owned);
    releaseElements(rawImageDescriptors, owned);
    releaseElements(imageDescriptors, owned);
    releaseElements(localColorTables, owned);
    releaseElements(imageData, owned || imageDataApart);
    releaseElements(indexBuffers);
    releaseElements(minimumCodeSizes, owned);
    partArena.release();
    // Works only after the lists and the arena are emptied, as keepPartsFor otherwise returns
    // early. A walk that goes on after clearParts, as giveListedImage does, must choose the arena
    // and set imageDataInSubBlocks again.
    keepPartsFor(false, 0); // an emptied model is as a new one
    imageDataInSubBlocks = false;
    imageDataSizes.removeAll();
    indexBufferLengths.removeAll();
    decodeResults.removeAll();
}
