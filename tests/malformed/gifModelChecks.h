// What must hold of a gifReader after any parse, however damaged its input,
// and of a decoder's hand-over: the lists in step, every counted image paired
// with a control or a placeholder, index buffers of exactly their lengths
// holding only root values, and the message boxes in the order the parser
// and the decoder show them. Shared by the fuzz targets and the malformed
// input suite; every check returns a description of what is wrong, empty
// when all is well.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gif/gifReader.h"
#include "platform/core/messageBox.h"
#include "platform/core/wideString.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GIF_CHECKS_KNOW_BLOCK_SIZES 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define GIF_CHECKS_KNOW_BLOCK_SIZES 1
#endif
#ifdef GIF_CHECKS_KNOW_BLOCK_SIZES
#include <sanitizer/allocator_interface.h>
#endif

namespace gifChecks {

struct shownMessage {
    std::string caption;
    std::string text;
    bool operator==(const shownMessage&) const = default;
};

// Collects every message box shown while it lives and answers OK, without
// printing anything. One at a time; not for use from two threads.
class messageCapture {
public:
    messageCapture() : previous(setMessageBoxHandler(&messageCapture::record)) { shown().clear(); }
    ~messageCapture() { setMessageBoxHandler(previous); }
    messageCapture(const messageCapture&) = delete;
    messageCapture& operator=(const messageCapture&) = delete;

    const std::vector<shownMessage>& messages() const { return shown(); }
    void clear() { shown().clear(); }

    static std::vector<shownMessage>& shown()
    {
        static std::vector<shownMessage> messages;
        return messages;
    }

private:
    static int record(HWND, LPCWSTR text, LPCWSTR caption, UINT type)
    {
        std::string captionText = narrow(caption ? caption : u"");
        if (type != (MB_TOPMOST | MB_SETFOREGROUND))
            captionText += " [wrong style]";
        shown().push_back({captionText, narrow(text ? text : u"")});
        return IDOK;
    }
    messageBoxHandler previous;
};

// The bytes the allocator gave `block`, or `expected` itself when that cannot
// be known (a build without AddressSanitizer).
inline size_t blockSize(const void* block, size_t expected)
{
#ifdef GIF_CHECKS_KNOW_BLOCK_SIZES
    if (block && __sanitizer_get_ownership(block))
        return __sanitizer_get_allocated_size(block);
#endif
    (void)block;
    return expected;
}

// Index values an LZW stream of this minimum code size can produce: the
// roots, of which a byte holds 256 at most.
inline uint32_t rootCountFor(uint16_t minimumCodeSize, const gifLzwEdges& edges = {})
{
    if (edges.anyMinimumCodeSize && minimumCodeSize < 8)
        return 1u << minimumCodeSize;
    return minimumCodeSize >= 2 && minimumCodeSize <= 7 ? 1u << minimumCodeSize : 256;
}

inline bool isDecoderCaption(const std::string& caption)
{
    return caption == "gifDecompressor" || caption == "gifDecompressor - error - no string at:";
}

// A decoder's hand-over: result, buffer and length, and the messages the
// decode showed. Every failure shows exactly one decoder message.
inline std::string checkDecode(int32_t result, const uint8_t* buffer, uint32_t length, uint16_t minimumCodeSize,
                               const std::vector<shownMessage>& messages, const gifLzwEdges& edges = {})
{
    if (result != 0 && result != 1)
        return "decode result " + std::to_string(result);
    if (!buffer)
        return length ? "no buffer but a length of " + std::to_string(length) : "no buffer handed over";
    size_t size = blockSize(buffer, length ? length : 1);
    if (size != (length ? length : 1))
        return "index buffer of " + std::to_string(size) + " bytes for " + std::to_string(length) + " indices";
    uint32_t roots = rootCountFor(minimumCodeSize, edges);
    for (uint32_t i = 0; i < length; ++i)
        if (buffer[i] >= roots)
            return "index " + std::to_string(buffer[i]) + " at " + std::to_string(i) + " is no root";
    size_t expectedMessages = result == 1 ? 0 : 1;
    if (messages.size() != expectedMessages)
        return std::to_string(messages.size()) + " messages for decode result " + std::to_string(result);
    for (const shownMessage& m : messages)
        if (!isDecoderCaption(m.caption))
            return "decoder message with caption '" + m.caption + "'";
    return {};
}

// Sizes of the model's lists in one line, for reports.
inline std::string describeLists(const gifReader& reader)
{
    return "controls " + std::to_string(reader.rawGraphicControls.size()) + "/" +
           std::to_string(reader.graphicControls.size()) + ", descriptors " +
           std::to_string(reader.rawImageDescriptors.size()) + "/" +
           std::to_string(reader.imageDescriptors.size()) + ", tables " +
           std::to_string(reader.localColorTables.size()) + ", code sizes " +
           std::to_string(reader.minimumCodeSizes.size()) + ", data " + std::to_string(reader.imageData.size()) +
           "/" + std::to_string(reader.imageDataSizes.size()) + ", indices " +
           std::to_string(reader.indexBuffers.size()) + "/" + std::to_string(reader.indexBufferLengths.size());
}

// The model after parseStream (or loadFile) returned `result`, with the
// messages shown meanwhile.
inline std::string checkParsedModel(const gifReader& reader, int32_t result,
                                    const std::vector<shownMessage>& messages)
{
    auto problem = [&](const std::string& what) { return what + " (" + describeLists(reader) + ")"; };
    if (result != 0 && result != 1)
        return problem("parse result " + std::to_string(result));
    if (reader.streamData || reader.streamLength || reader.readPosition)
        return problem("the cursor is not empty after the parse");

    const gifScreenDescriptor& screen = reader.screenDescriptor;
    if (screen.globalTableFlag > 1 || screen.sortFlag > 1 || screen.colorResolution > 8 ||
        screen.globalTableEntries > 256)
        return problem("screen descriptor fields out of range");

    const uint32_t images = reader.imageDescriptors.size();
    if (reader.rawImageDescriptors.size() != images)
        return problem("raw and decoded descriptors differ in number");
    if (reader.localColorTables.size() != images || reader.minimumCodeSizes.size() != images ||
        reader.imageData.size() != images || reader.imageDataSizes.size() != images)
        return problem("per-image lists out of step");
    if (images > uint32_t(gifReader::maximumBlocks))
        return problem("more images than blocks read");

    const uint32_t controls = reader.graphicControls.size();
    if (reader.rawGraphicControls.size() != controls)
        return problem("raw and decoded controls differ in number");
    if (controls < images || controls > images + 2)
        return problem("controls do not pair with the images");
    // Two controls more than images: the walk stopped at a second control
    // before one image, and nothing was decoded.
    const bool walkFailed = controls == images + 2;
    for (uint32_t i = 0; i < controls; ++i) {
        const uint8_t* raw = reader.rawGraphicControls.at(i);
        const gifGraphicControl* control = reader.graphicControls.at(i);
        if (!raw != !control)
            return problem("control " + std::to_string(i) + " is a placeholder in one list only");
        if (raw && (blockSize(raw, 8) != 8 || blockSize(control, sizeof *control) != sizeof *control))
            return problem("control " + std::to_string(i) + " of the wrong size");
        if (raw && (raw[1] != 0xF9 || control->disposalMethod > 7 || control->userInputFlag > 1 ||
                    control->transparencyFlag > 1))
            return problem("control " + std::to_string(i) + " badly decoded");
    }

    for (uint32_t i = 0; i < images; ++i) {
        const uint8_t* raw = reader.rawImageDescriptors.at(i);
        const gifImageDescriptor* descriptor = reader.imageDescriptors.at(i);
        const std::string which = "image " + std::to_string(i);
        if (!raw || !descriptor || blockSize(raw, 10) != 10 ||
            blockSize(descriptor, sizeof *descriptor) != sizeof *descriptor)
            return problem(which + ": descriptor missing or of the wrong size");
        if (descriptor->localTableFlag > 1 || descriptor->interlaceFlag > 1 || descriptor->sortFlag > 1 ||
            descriptor->localTableSize > 7)
            return problem(which + ": descriptor badly decoded");
        const uint8_t* table = reader.localColorTables.at(i);
        if (!table != !descriptor->localTableFlag)
            return problem(which + ": local table does not match its flag");
        if (table && blockSize(table, 768) != 768)
            return problem(which + ": local table of the wrong size");
        const uint8_t* codeSize = reader.minimumCodeSizes.at(i);
        if (!codeSize || blockSize(codeSize, 1) != 1)
            return problem(which + ": minimum code size missing");
        const uint8_t* data = reader.imageData.at(i);
        uint32_t dataSize = reader.imageDataSizes.at(i);
        if (!data || dataSize == 0 || blockSize(data, dataSize) != dataSize)
            return problem(which + ": image data missing or of the wrong size");
    }

    const uint32_t decoded = reader.indexBuffers.size();
    if (reader.indexBufferLengths.size() != decoded)
        return problem("index buffers and lengths differ in number");
    if (decoded != (walkFailed ? 0 : images))
        return problem("index buffers are not one per counted image");
    uint32_t missingBuffers = 0;
    for (uint32_t i = 0; i < decoded; ++i) {
        const uint8_t* indices = reader.indexBuffers.at(i);
        uint32_t length = reader.indexBufferLengths.at(i);
        const gifImageDescriptor* descriptor = reader.imageDescriptors.at(i);
        const std::string which = "index buffer " + std::to_string(i);
        if (!indices) {
            ++missingBuffers;
            if (length)
                return problem(which + ": no buffer but a length");
            continue;
        }
        size_t size = blockSize(indices, length ? length : 1);
        if (size != (length ? length : 1))
            return problem(which + ": " + std::to_string(size) + " bytes for " + std::to_string(length) +
                           " indices");
        if (uint64_t(length) > uint64_t(descriptor->width) * descriptor->height + 1)
            return problem(which + ": longer than the image can show");
        uint32_t roots = rootCountFor(*reader.minimumCodeSizes.at(i));
        for (uint32_t k = 0; k < length; ++k)
            if (indices[k] >= roots)
                return problem(which + ": index " + std::to_string(indices[k]) + " is no root");
    }
    if (result == 1 && decoded == 0)
        return problem("success without a decoded image");

    // Messages come in groups, one per image that failed: the decoder's own,
    // then "error", then "failed" when no buffer came back.
    uint32_t failedMessages = 0;
    for (size_t m = 0; m < messages.size();) {
        if (!isDecoderCaption(messages[m].caption))
            return problem("message " + std::to_string(m) + " '" + messages[m].caption + ": " + messages[m].text +
                           "' where a decoder message belongs");
        if (m + 1 >= messages.size() || messages[m + 1] != shownMessage{"error", "Decompression of giff failed."})
            return problem("a decoder message not followed by the parser's");
        m += 2;
        if (m < messages.size() && messages[m] == shownMessage{"failed", "failed to decompress the raster data"}) {
            ++failedMessages;
            ++m;
        }
    }
    if (failedMessages != missingBuffers)
        return problem("'failed' shown " + std::to_string(failedMessages) + " times for " +
                       std::to_string(missingBuffers) + " missing buffers");
    if (messages.size() > 3 * size_t(decoded))
        return problem("more message groups than images");
    // The result is the last image's: a failing last image shows messages.
    if (decoded && result == 0 && messages.empty())
        return problem("the last image failed without a message");
    return {};
}

// After clearParts: every list empty.
inline std::string checkEmptied(const gifReader& reader)
{
    if (reader.rawGraphicControls.size() || reader.graphicControls.size() || reader.rawImageDescriptors.size() ||
        reader.imageDescriptors.size() || reader.localColorTables.size() || reader.minimumCodeSizes.size() ||
        reader.imageData.size() || reader.imageDataSizes.size() || reader.indexBuffers.size() ||
        reader.indexBufferLengths.size() || reader.decodeResults.size())
        return "lists left after clearParts (" + describeLists(reader) + ")";
    return {};
}

// After a parse under standard rules, and each image then decoded twice: no
// message box ever, no index buffers, one entry per image in every other
// list (graphic controls included), a data size of 0 exactly for null data,
// the result 1 exactly when an image was listed, and every decode within
// width x height, of root values only, the same both times, with its first
// result kept in decodeResults. `messages` is read after the decodes.
inline std::string checkStandardModel(gifReader& reader, int32_t result, const std::vector<shownMessage>& messages)
{
    auto problem = [&](const std::string& what) { return what + " (" + describeLists(reader) + ")"; };
    const uint32_t images = reader.imageDescriptors.size();
    for (uint32_t size :
         {reader.rawImageDescriptors.size(), reader.localColorTables.size(), reader.minimumCodeSizes.size(),
          reader.imageData.size(), reader.imageDataSizes.size(), reader.graphicControls.size(),
          reader.rawGraphicControls.size(), reader.decodeResults.size()})
        if (size != images)
            return problem("per-image lists out of step");
    if (reader.indexBuffers.size() || reader.indexBufferLengths.size())
        return problem("index buffers under standard rules");
    if (result != (images > 0 ? 1 : 0))
        return problem("result " + std::to_string(result) + " for " + std::to_string(images) + " images");
    for (uint32_t i = 0; i < images; ++i) {
        if ((reader.imageData.at(i) == nullptr) != (reader.imageDataSizes.at(i) == 0))
            return problem("image " + std::to_string(i) + ": data and its size disagree");
        if ((reader.graphicControls.at(i) == nullptr) != (reader.rawGraphicControls.at(i) == nullptr))
            return problem("image " + std::to_string(i) + ": control and its raw bytes disagree");
        const gifImageDescriptor& d = *reader.imageDescriptors.at(i);
        const uint64_t pixels = uint64_t(d.width) * d.height;
        gifDecodedImage first = reader.decodeImage(i);
        std::vector<uint8_t> indices(first.indices, first.indices ? first.indices + first.length : first.indices);
        gifDecodedImage again = reader.decodeImage(i);
        if (first.length > pixels || (first.length && !first.indices))
            return problem("image " + std::to_string(i) + ": " + std::to_string(first.length) + " indices for " +
                           std::to_string(pixels) + " pixels");
        if (first.result != 0 && first.result != 1)
            return problem("image " + std::to_string(i) + ": decode result " + std::to_string(first.result));
        if (again.length != first.length || again.result != first.result ||
            std::vector<uint8_t>(again.indices, again.indices ? again.indices + again.length : again.indices) !=
                indices)
            return problem("image " + std::to_string(i) + ": a second decode differs");
        if (reader.decodeResults.at(i) != first.result)
            return problem("image " + std::to_string(i) + ": decodeResults does not keep the result");
        const uint32_t roots = rootCountFor(*reader.minimumCodeSizes.at(i));
        for (uint8_t index : indices)
            if (index >= roots)
                return problem("image " + std::to_string(i) + ": index " + std::to_string(index) + " is no root");
    }
    if (!messages.empty())
        return problem(std::to_string(messages.size()) + " message boxes under standard rules");
    return {};
}

} // namespace gifChecks
