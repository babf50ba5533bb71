// gifReader's file loader and stream parser: the header, the logical screen
// descriptor, the global colour table, the block walk of either rule set,
// the classic decoding of every image counted, and decodeImage.
#include "gif/gifReader.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "gif/gifDecompressorOutput.h"
#include "gif/gifImageAhead.h"
#include "gif/gifMemory.h"
#include "platform/fileCalls.h"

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

uint64_t pixelsOf(const gifImageDescriptor& descriptor) { return uint64_t(descriptor.width) * descriptor.height; }

// The signatures a rule set reads: "GIF89a"; read like browsers, "GIF87a" too.
bool signatureAccepted(const uint8_t* header, const uint8_t* expected, const gifSwitches& switches)
{
    if (std::memcmp(header, expected, 3) != 0)
        return false;
    if (std::memcmp(header + 3, expected + 3, 3) == 0)
        return true;
    return switches.readsLikeBrowsers && std::memcmp(header + 3, "87a", 3) == 0;
}
} // namespace

gifReader::gifReader(uint32_t initialCapacity)
    : gifPartDefenitions(), gifDecompressor(initialCapacity), rules(gifRules::classic), limits(gifLimits::none()),
      pixelBudget(limits.decodedPixels), listsOnly(false), ahead(nullptr), plays(1), loopExtension(false),
      streamData(nullptr), streamLength(0), readPosition(0), controlPending(false), pixelsListed(0),
      ownStreamBlock(nullptr), streamAdopted(false)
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
    fileProblem.clear();
    // Under standard rules the bytes go where the part arena can take them over.
    const bool adoptable = switches().readsLikeBrowsers;
    uint8_t* block = nullptr;
    uint8_t* buffer = nullptr;
    // parseStream takes a 32-bit length: a file of 4 GiB or more is too large whatever the limit.
    const uint64_t limit = std::min<uint64_t>(limits.fileBytes, 0xFFFFFFFEu);
    const wholeFileOutcome read = readWholeFile(hostPath(path.c_str()), limit, [&](uint64_t size) {
        const size_t bytes = size ? size_t(size) : 1;
        block = adoptable ? gifPartArena::blockToAdopt(bytes) : static_cast<uint8_t*>(gifAllocate(bytes));
        buffer = block && adoptable ? gifPartArena::usableBytesOf(block) : block;
        return buffer;
    });
    int32_t result = 0;
    streamAdopted = false;
    if (read.ok()) {
        streamData = buffer;
        streamLength = uint32_t(read.size);
        ownStreamBlock = adoptable ? block : nullptr;
        result = parseStream(streamData, streamLength);
        ownStreamBlock = nullptr;
    } else {
        fileProblem = read.problem(limit);
    }
    if (!streamAdopted)
        gifRelease(block);
    streamAdopted = false;
    streamData = nullptr;
    streamLength = 0;
    readPosition = 0;
    return result;
}

void gifReader::startParse(const uint8_t* data, uint32_t length, size_t expectedPartBytes)
{
    streamData = data;
    streamLength = length;
    readPosition = 0;
    plays = 1;
    loopExtension = false;
    warnings.clear();
    controlPending = false;
    pixelsListed = 0;
    imagesForgotten = 0;
    limitPassed.clear();
    keepPartsFor(switches().readsLikeBrowsers, expectedPartBytes);
    if (imageData.empty())
        imageDataInSubBlocks = readsInPlace();
    lzwEdges = {switches().lzwCompleteCodesOnly, switches().lzwEndsAtCodePastNextSlot,
                switches().lzwAnyMinimumCodeSize};
}

int32_t gifReader::parseStream(const uint8_t* data, uint32_t length)
{
    // The cursor is this parse's own: the caller's (loadFile's) comes back.
    const uint8_t* savedData = streamData;
    uint32_t savedLength = streamLength;
    uint32_t savedPosition = readPosition;
    // Under standard rules the parts come from one arena; the joined data,
    // the largest of them, never passes the stream's length, and takes no
    // room there at all when it is read where it lies.
    startParse(data, length, streamInOwnBlock() || callerKeepsBytes ? 0 : length);

    int32_t result = parseScreen();
    if (result == 1)
        result = switches().readsLikeBrowsers ? walkStandard() : walkClassic();

    streamData = savedData;
    streamLength = savedLength;
    readPosition = savedPosition;
    return result;
}

int32_t gifReader::parseStreamListing(const uint8_t* data, uint32_t length,
                                      const std::function<void(uint32_t)>& listed)
{
    if (!switches().readsLikeBrowsers)
        return 0;
    // Parts go to the arena, which starts small and is given up with each batch.
    startParse(data, length, 0);
    int32_t result = parseScreen();
    if (result == 1)
        result = walkStandard(&listed);
    streamData = nullptr;
    streamLength = 0;
    readPosition = 0;
    return result;
}

// The header, the screen descriptor and the global table: 1 when all were
// read. A stream refused here gives no warning: the result says it all.
int32_t gifReader::parseScreen()
{
    if (streamLength < headerBytes)
        return 0;
    std::memcpy(header, streamData, headerBytes);
    readPosition = headerBytes;
    if (!signatureAccepted(header, expectedSignature, switches()))
        return 0;
    if (streamLength - readPosition < screenDescriptorBytes)
        return 0;
    std::memcpy(rawScreenDescriptor, streamData + readPosition, screenDescriptorBytes);
    readPosition += screenDescriptorBytes;
    screenDescriptor = decodeScreenDescriptor(rawScreenDescriptor);
    if (screenDescriptor.globalTableFlag) {
        for (uint32_t entry = 0; entry < screenDescriptor.globalTableEntries; ++entry) {
            if (streamLength - readPosition < 3)
                return 0;
            std::memcpy(globalColorTable + 3 * entry, streamData + readPosition, 3);
            readPosition += 3;
        }
    }
    return 1;
}

// The classic walk: at most one graphic control before each image (an image
// without one gets a placeholder, so control i pairs with image i), at most
// maximumBlocks blocks; then every image counted is decoded.
int32_t gifReader::walkClassic()
{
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

    if (listsOnly)
        return imageCount > 0 ? 1 : 0;
    // Nothing is decoded past a limit: the handheld's kind of message says
    // which, and the load fails.
    limitPassed = classicWithinLimits();
    if (!limitPassed.empty()) {
        const wideString text = widen(limitPassed);
        showMessage(text.c_str(), u"error");
        return 0;
    }

    return decodeCounted(imageCount);
}

int32_t gifReader::decodeCounted(int32_t imageCount)
{
    // Decoding: the result is the last image's. An image that yields no
    // buffer keeps its place with a null entry of length 0. The parse's own
    // messages go through the decoder's showMessage, as the decoder's do.
    if (ahead)
        ahead->begin(*this, 0);
    int32_t result = 0;
    for (int32_t image = 0; image < imageCount; ++image) {
        gifAheadImage got;
        if (!ahead || !ahead->take(uint32_t(image), got))
            gifDecodeListedImage(*this, uint32_t(image), *this, got, false);
        for (const auto& [text, caption] : got.messages)
            showMessage(text.c_str(), caption.c_str());
        uint8_t* indices = got.block;
        uint32_t indexLength = got.decoded;
        const int32_t decoded = got.sound;
        if (decoded == 0)
            showMessage(u"Decompression of giff failed.", u"error");
        if (!indices) {
            showMessage(u"failed to decompress the raster data", u"failed");
            indexLength = 0;
        }
        indexBuffers.append(indices);
        indexBufferLengths.append(indexLength);
        decodeResults.append(decoded);
        result = decoded;
    }
    if (ahead)
        ahead->end();
    return result;
}

std::string gifReader::classicWithinLimits() const
{
    const uint32_t images = std::min(imageDescriptors.size(), imageData.size());
    uint64_t pixels = 0;
    for (uint32_t image = 0; image < images; ++image) {
        std::string over = listedImageWithinLimits(image, *imageDescriptors.at(image), imageDataSizes.at(image),
                                                   *minimumCodeSizes.at(image));
        if (!over.empty())
            return over;
        const gifImageDescriptor& d = *imageDescriptors.at(image);
        pixels += gifDecodedPixelsAtMost(d.width, d.height, imageDataSizes.at(image), *minimumCodeSizes.at(image));
    }
    // The decoder's buffer for an image holds its pixels and one more.
    if (pixels + images > limits.outputBytes)
        return gifLimitPassed("outputBytes", limits.outputBytes,
                              std::to_string(images) + " images of up to " + std::to_string(pixels) +
                                  " pixels, kept as indices");
    return "";
}

// The standard walk: block after block to the trailer, to the end of the
// data or to a block it cannot read (each step warns of its own problem).
// Nothing is decoded.
int32_t gifReader::walkStandard(const std::function<void(uint32_t)>* listed)
{
    for (;;) {
        const uint32_t held = imageDescriptors.size();
        int32_t block = readNextBlock();
        // An image cut short can be listed by a block that ends the walk.
        if (listed && imageDescriptors.size() > held)
            giveListedImage(*listed);
        if (block == trailer || block == noBlock || block == overBudget)
            break;
    }
    return endStandardWalk();
}

int32_t gifReader::endStandardWalk()
{
    for (uint32_t image = decodeResults.size(); image < imageDescriptors.size(); ++image)
        decodeResults.append(notDecoded);
    // Once images were forgotten, the first one grew the canvas as it was listed.
    if (switches().canvasGrowsToFirstImage && imagesForgotten == 0 && imageDescriptors.size() > 0)
        growScreenToTakeIn(*imageDescriptors.at(0));
    return imagesListed() > 0 ? 1 : 0;
}

void gifReader::giveListedImage(const std::function<void(uint32_t)>& listed)
{
    // A batch small enough to stay in a few hundred kilobytes, large enough
    // that the lists and the arena are not remade image by image.
    constexpr uint32_t imagesPerBatch = 1024;
    const uint32_t image = imagesListed() - 1;
    decodeResults.append(notDecoded);
    // The canvas is the first image's as soon as there is one: what is
    // written about the stream before its end already has it.
    if (switches().canvasGrowsToFirstImage && image == 0)
        growScreenToTakeIn(*imageDescriptors.at(0));
    listed(image);
    if (imageDescriptors.size() < imagesPerBatch)
        return;
    imagesForgotten += imageDescriptors.size();
    clearParts();
    keepPartsFor(true, 0);
    imageDataInSubBlocks = readsInPlace(); // the next batch's data lies where the first's did
}

void gifReader::growScreenToTakeIn(const gifImageDescriptor& image)
{
    // The screen's corner is the canvas's: the union's is too. A side past
    // 65535 (an image at 65535 of width 65535) stops there, as a screen must.
    auto grown = [](uint16_t side, uint16_t offset, uint16_t extent) {
        return uint16_t(std::min<uint32_t>(std::max<uint32_t>(side, uint32_t(offset) + extent), 0xFFFF));
    };
    screenDescriptor.width = grown(screenDescriptor.width, image.left, image.width);
    screenDescriptor.height = grown(screenDescriptor.height, image.top, image.height);
}

void gifReader::warn(const std::string& text)
{
    if (switches().readsLikeBrowsers)
        warnings.push_back(text);
}

void gifReader::warnImage(uint32_t image, const std::string& text)
{
    warn("image " + std::to_string(image) + ": " + text);
}

gifDecodedImage gifReader::decodeImage(uint32_t image)
{
    // `image` counts the images forgotten; `at` is its place in the lists.
    const uint32_t at = heldIndex(image);
    if (image < imagesForgotten || at >= imageDescriptors.size() || at >= imageData.size() ||
        at >= decodeResults.size())
        return {nullptr, 0, 0};
    const gifImageDescriptor& descriptor = *imageDescriptors.at(at);
    const uint64_t pixels = pixelsOf(descriptor);
    if (!switches().readsLikeBrowsers) {
        if (at >= indexBuffers.size())
            return {nullptr, 0, 0};
        uint32_t length = uint32_t(std::min<uint64_t>(indexBufferLengths.at(at), pixels));
        return {indexBuffers.at(at), length, decodeResults.at(at)};
    }

    gifAheadImage got;
    if (!takeFromAhead(image, got))
        gifDecodeListedImage(*this, at, *this, got, false);
    uint32_t length = 0;
    int32_t result = 1;
    std::string problem;
    if (pixels > 0 && imageDataSizes.at(at) == 0) {
        result = 0;
        problem = "has no image data";
    } else if (got.ran) {
        const uint32_t decoded = got.decoded;
        length = uint32_t(std::min<uint64_t>(decoded, pixels));
        // Built only for a problem: a clean image allocates nothing here.
        auto counted = [&] { return std::to_string(length) + " of " + std::to_string(pixels) + " pixels"; };
        if (got.sound != 1) {
            result = 0;
            problem = "damaged data after " + counted() + " (" + got.problem + ")";
        } else if (decoded < pixels) {
            result = 0;
            problem = "data ends before the image is complete (" + counted() + ")";
        } else if (decoded > pixels) {
            problem =
                "data holds more than the image's " + std::to_string(pixels) + " pixels; the rest are ignored";
        }
    }
    if (decodeResults.at(at) == notDecoded) {
        decodeResults.setAt(at, result);
        if (!problem.empty())
            warnImage(image, problem);
    }
    return {outputBuffer, length, result};
}

bool gifReader::takeFromAhead(uint32_t image, gifAheadImage& got)
{
    if (!ahead)
        return false;
    if (!ahead->take(image, got)) {
        ahead->begin(*this, image);
        if (!ahead->take(image, got))
            return false;
    }
    if (got.ran) {
        ahead->giveBack(outputBuffer, outputAllocated);
        gifDetachOutput(*this);
        outputBuffer = got.block;
        outputAllocated = got.usable;
        outputLength = got.decoded;
        got.block = nullptr;
    }
    return true;
}

bool gifReader::keepDecodedIndices(const gifDecodedImage& decoded, gifKeptIndices& kept)
{
    if (!switches().readsLikeBrowsers || !decoded.indices || decoded.indices != outputBuffer)
        return false;
    uint8_t* const given = kept.block;
    const uint32_t givenUsable = kept.usable;
    kept.block = outputBuffer;
    kept.usable = outputAllocated;
    kept.indices = outputBuffer;
    kept.length = decoded.length;
    gifDetachOutput(*this);
    outputLength = 0;
    if (given) {
        // The decode loop reads the roots' strings from the block's tail.
        outputBuffer = given;
        outputAllocated = givenUsable;
        gifWriteRootArea(*this);
    }
    return true;
}

gifKeptIndices::~gifKeptIndices() { release(); }

gifKeptIndices::gifKeptIndices(gifKeptIndices&& other) noexcept { *this = std::move(other); }

gifKeptIndices& gifKeptIndices::operator=(gifKeptIndices&& other) noexcept
{
    if (this != &other) {
        release();
        std::swap(indices, other.indices);
        std::swap(length, other.length);
        std::swap(block, other.block);
        std::swap(usable, other.usable);
    }
    return *this;
}

bool gifKeptIndices::copyOf(const gifKeptIndices& other)
{
    if (this == &other)
        return true;
    if (!other.indices) {
        release();
        return true;
    }
    if (!block || usable < other.length) {
        release();
        block = static_cast<uint8_t*>(gifAllocate(size_t(other.length) + gifOutputTailBytes));
        if (!block)
            return false;
        usable = other.length;
    }
    std::memcpy(block, other.indices, other.length);
    indices = block;
    length = other.length;
    return true;
}

void gifKeptIndices::release()
{
    gifRelease(block);
    block = nullptr;
    usable = 0;
    indices = nullptr;
    length = 0;
}
