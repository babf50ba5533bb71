// gifReader's file loader and stream parser: the header, the logical screen
// descriptor, the global colour table, the block walk and the decoding of
// every image counted.
#include "gif/gifReader.h"

#include <cstring>

#include "gif/gifMemory.h"
#include "platform/core/messageBox.h"
#include "platform/posix/fileApi.h"

namespace {
constexpr uint32_t headerBytes = 6;
constexpr uint32_t screenDescriptorBytes = 7;

gifScreenDescriptor decodeScreenDescriptor(const uint8_t* raw)
{
    gifScreenDescriptor screen;
    screen.width = uint16_t(raw[0] | (raw[1] << 8));
    screen.height = uint16_t(raw[2] | (raw[3] << 8));
    screen.globalTableFlag = (raw[4] >> 7) & 1;
    screen.colorResolution = ((raw[4] >> 4) & 7) + 1;
    screen.sortFlag = (raw[4] >> 3) & 1;
    screen.globalTableEntries = uint16_t(2u << (raw[4] & 7));
    screen.backgroundIndex = raw[5];
    return screen;
}

// What an image can show, plus one: an image whose stream carries more
// pixels still comes out longer than width x height.
uint32_t outputLimitFor(const gifImageDescriptor& descriptor)
{
    uint64_t limit = uint64_t(descriptor.width) * descriptor.height + 1;
    return limit > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(limit);
}

void showMessage(LPCWSTR text, LPCWSTR caption) { MessageBoxW(nullptr, text, caption, MB_TOPMOST | MB_SETFOREGROUND); }
}

gifReader::gifReader(uint32_t initialCapacity)
    : gifPartDefenitions(), gifDecompressor(initialCapacity), streamData(nullptr), streamLength(0), readPosition(0)
{
}

gifReader::~gifReader()
{
    if (streamData) {
        gifRelease(const_cast<uint8_t*>(streamData));
        streamData = nullptr;
    }
}

int32_t gifReader::loadFile(wideString path)
{
    if (streamData) {
        gifRelease(const_cast<uint8_t*>(streamData));
        streamData = nullptr;
        streamLength = 0;
        readPosition = 0;
    }
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    DWORD size = GetFileSize(file, nullptr);
    int32_t result = 0;
    DWORD bytesRead = 0;
    // A size the call cannot tell (a file of 4 GiB or more) is not read.
    uint8_t* buffer = size == INVALID_FILE_SIZE ? nullptr : static_cast<uint8_t*>(gifAllocate(size ? size : 1));
    if (buffer) {
        streamData = buffer;
        if (ReadFile(file, buffer, size, &bytesRead, nullptr) && bytesRead == size) {
            streamLength = size;
            result = 1;
        }
    }
    CloseHandle(file);
    if (result == 1)
        result = parseStream(streamData, bytesRead);
    gifRelease(buffer);
    streamData = nullptr;
    streamLength = 0;
    readPosition = 0;
    return result;
}

int32_t gifReader::parseStream(const uint8_t* data, uint32_t length)
{
    // The cursor is this parse's own: the caller's (loadFile's) comes back.
    const uint8_t* savedData = streamData;
    uint32_t savedLength = streamLength;
    uint32_t savedPosition = readPosition;
    streamData = data;
    streamLength = length;
    readPosition = 0;

    auto parse = [&]() -> int32_t {
        if (length < headerBytes)
            return 0;
        std::memcpy(header, data, headerBytes);
        readPosition = headerBytes;
        if (std::memcmp(header, expectedSignature, 3) != 0 || std::memcmp(header + 3, expectedSignature + 3, 3) != 0)
            return 0; // "GIF87a" included
        if (length - readPosition < screenDescriptorBytes)
            return 0;
        std::memcpy(rawScreenDescriptor, data + readPosition, screenDescriptorBytes);
        readPosition += screenDescriptorBytes;
        screenDescriptor = decodeScreenDescriptor(rawScreenDescriptor);
        if (screenDescriptor.globalTableFlag) {
            for (uint32_t entry = 0; entry < screenDescriptor.globalTableEntries; ++entry) {
                if (length - readPosition < 3)
                    return 0;
                std::memcpy(globalColorTable + 3 * entry, data + readPosition, 3);
                readPosition += 3;
            }
        }

        // The block walk: at most one graphic control before each image; an
        // image without one gets a placeholder, so control i pairs with image i.
        int32_t imageCount = 0;
        int32_t graphicControlCount = 0;
        int32_t blockCount = 0;
        for (;;) {
            int32_t block = readNextBlock();
            if (block == graphicControlMarker[1]) {
                ++graphicControlCount;
                if (graphicControlCount > imageCount + 1)
                    return 0;
            }
            if (block == imageSeparator) {
                ++imageCount;
                if (imageCount > graphicControlCount) {
                    rawGraphicControls.append(nullptr);
                    graphicControls.append(nullptr);
                    ++graphicControlCount;
                }
            }
            ++blockCount;
            if (block == trailer || blockCount >= maximumBlocks)
                break;
        }

        // Decoding: the result is the last image's. An image that yields no
        // buffer keeps its place with a null entry of length 0.
        int32_t result = 0;
        uint32_t savedLimit = outputLimit;
        for (int32_t image = 0; image < imageCount; ++image) {
            uint8_t* indices = nullptr;
            uint32_t indexLength = 0;
            outputLimit = outputLimitFor(*imageDescriptors.at(image));
            int32_t decoded = decompress(imageData.at(image), imageDataSizes.at(image), &indices, &indexLength,
                                         *minimumCodeSizes.at(image));
            if (decoded == 0)
                showMessage(u"Decompression of giff failed.", u"error");
            if (!indices) {
                showMessage(u"failed to decompress the raster data", u"failed");
                indexLength = 0;
            }
            indexBuffers.append(indices);
            indexBufferLengths.append(indexLength);
            result = decoded;
        }
        outputLimit = savedLimit;
        return result;
    };
    int32_t result = parse();

    streamData = savedData;
    streamLength = savedLength;
    readPosition = savedPosition;
    return result;
}
