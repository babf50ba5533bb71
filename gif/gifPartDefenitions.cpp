// Construction and emptying of the parsed-stream model.
#include "gif/gifPartDefenitions.h"

#include <cstring>

#include "gif/gifMemory.h"

namespace {
template <typename T>
void releaseElements(growableArray<T*>& list)
{
    for (uint32_t i = 0; i < list.size(); ++i)
        gifRelease(list.at(i)); // null placeholders pass through free() harmlessly
    list.removeAll();
}
}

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

    rawGraphicControls.setGrowBy(1);
    graphicControls.setGrowBy(1);
    rawImageDescriptors.setGrowBy(1);
    imageDescriptors.setGrowBy(1);
    localColorTables.setGrowBy(1);
    minimumCodeSizes.setGrowBy(1);
    imageData.setGrowBy(1);
    indexBuffers.setGrowBy(1);
}

gifPartDefenitions::~gifPartDefenitions() { clearParts(); }

void gifPartDefenitions::clearParts()
{
    releaseElements(rawGraphicControls);
    releaseElements(graphicControls);
    releaseElements(rawImageDescriptors);
    releaseElements(imageDescriptors);
    releaseElements(localColorTables);
    releaseElements(imageData);
    releaseElements(indexBuffers);
    releaseElements(minimumCodeSizes);
    imageDataSizes.removeAll();
    indexBufferLengths.removeAll();
    decodeResults.removeAll();
}
