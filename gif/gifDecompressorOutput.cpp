// The decoder's output block: resizing it and keeping its root area.
#include "gif/gifDecompressorOutput.h"

#include <cstring>

#include "gif/gifMemory.h"

void gifWriteRootArea(gifDecompressor& decoder)
{
    uint8_t* tail = decoder.outputBuffer + decoder.outputAllocated;
    std::memset(tail, 0, gifOutputSlack);
    for (uint32_t code = 0; code < 256; ++code)
        tail[gifOutputSlack + code] = uint8_t(code);
    // Root 255 sits at tail byte 287, so a 16-byte read from it ends at byte 303, the tail's last.
    std::memset(tail + gifOutputSlack + 256, 0, gifOutputTailBytes - gifOutputSlack - 256);
}

int32_t gifResizeOutput(gifDecompressor& decoder, uint32_t usable)
{
    uint8_t* block =
        static_cast<uint8_t*>(gifReallocate(decoder.outputBuffer, size_t(usable) + gifOutputTailBytes));
    if (!block)
        return 0;
    // outputCapacity is left as it was; raising it is up to the caller.
    decoder.outputBuffer = block;
    decoder.outputAllocated = usable;
    decoder.outputPristine = 0;
    // Root offsets count from outputAllocated, so a new size moves the roots and they must be
    // written again.
    gifWriteRootArea(decoder);
    return 1;
}

void gifReportOutputFailure(gifDecompressor& decoder)
{
    decoder.showMessage(u"failed - could not reallocate enough memory", u"gifDecompressor");
}
