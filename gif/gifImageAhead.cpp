// The one decode of a listed image, shared by the reader's own thread and
// the workers that decode ahead of it.
#include "gif/gifImageAhead.h"

#include <algorithm>

#include "gif/gifDecompressorOutput.h"
#include "gif/gifLimits.h"
#include "gif/gifMemory.h"
#include "gif/gifReader.h"

namespace {

// What an image can show, plus one: an image whose stream carries more
// pixels still comes out longer than width x height.
uint32_t outputLimitFor(const gifImageDescriptor& descriptor)
{
    const uint64_t limit = uint64_t(descriptor.width) * descriptor.height + 1;
    return limit > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(limit);
}

// Restores a decoder's per-image settings when the decode is done.
class decodeSettings {
public:
    decodeSettings(gifDecompressor& decoder, uint32_t limit, bool recording, gifMessageLog* log)
        : decoder(decoder), savedLimit(decoder.outputLimit), savedRecording(decoder.recordProblems),
          savedLog(decoder.messageLog)
    {
        decoder.outputLimit = limit;
        decoder.recordProblems = recording;
        decoder.messageLog = log;
    }
    ~decodeSettings()
    {
        decoder.outputLimit = savedLimit;
        decoder.recordProblems = savedRecording;
        decoder.messageLog = savedLog;
    }
    decodeSettings(const decodeSettings&) = delete;
    decodeSettings& operator=(const decodeSettings&) = delete;

private:
    gifDecompressor& decoder;
    uint32_t savedLimit;
    bool savedRecording;
    gifMessageLog* savedLog;
};

} // namespace

void gifDecodeListedImage(const gifReader& listed, uint32_t image, gifDecompressor& decoder, gifAheadImage& out,
                          bool keepMessages)
{
    const gifImageDescriptor& descriptor = *listed.imageDescriptors.at(image);
    const gifCodeData data = listed.codeDataOf(image);
    const uint32_t size = data.length;
    const uint16_t codeSize = *listed.minimumCodeSizes.at(image);
    decoder.lzwEdges = listed.lzwEdges;
    out.ran = false;
    out.sound = 1;
    out.decoded = 0;
    out.problem.clear();
    if (!listed.switches().readsLikeBrowsers) {
        decodeSettings settings(decoder, outputLimitFor(descriptor), decoder.recordProblems,
                                keepMessages ? &out.messages : nullptr);
        out.block = nullptr;
        out.ran = true;
        out.sound = decoder.decompress(data, &out.block, &out.decoded, codeSize);
        return;
    }
    if (uint64_t(descriptor.width) * descriptor.height == 0 || size == 0)
        return;
    decodeSettings settings(decoder, outputLimitFor(descriptor), true, nullptr);
    decoder.recordedProblem.clear();
    out.sound = decoder.decompressHeld(data, codeSize);
    out.decoded = decoder.outputLength;
    out.ran = true;
    if (!decoder.recordedProblem.empty())
        out.problem = decoder.recordedProblem;
}

void gifDecodeAheadImage(const gifReader& listed, uint32_t image, gifDecompressor& decoder, gifAheadImage& out)
{
    if (!listed.switches().readsLikeBrowsers) {
        gifDecodeListedImage(listed, image, decoder, out, true);
        return;
    }
    if (out.block && !decoder.outputBuffer) {
        // The decode loop reads the roots' strings from the block's tail.
        decoder.outputBuffer = out.block;
        decoder.outputAllocated = out.usable;
        decoder.outputPristine = 0;
        gifWriteRootArea(decoder);
    } else {
        gifRelease(out.block);
    }
    out.block = nullptr;
    out.usable = 0;
    // The block made as large as the image can decode to at once: the
    // blocks a worker is given are fresh ones or another image's, and
    // growing them step by step as the decode goes would copy them.
    const gifImageDescriptor& descriptor = *listed.imageDescriptors.at(image);
    const uint64_t most = std::min<uint64_t>(uint64_t(descriptor.width) * descriptor.height,
                                             gifDecodedPixelsAtMost(descriptor.width, descriptor.height,
                                                                    listed.imageDataSizes.at(image),
                                                                    *listed.minimumCodeSizes.at(image))) +
                          1;
    if (most <= 0xFFFFFFFFu && decoder.outputAllocated < most && gifResizeOutput(decoder, uint32_t(most)))
        decoder.outputCapacity = std::max(decoder.outputCapacity, uint32_t(most));
    gifDecodeListedImage(listed, image, decoder, out, true);
    if (out.ran) {
        out.block = decoder.outputBuffer;
        out.usable = decoder.outputAllocated;
        gifDetachOutput(decoder);
    }
}
