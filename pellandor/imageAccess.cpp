// The stream's images as the file has them, each decoded when asked for by
// the reader's own gif reader (the frames' decoding is not disturbed: the
// compositor keeps what it needs of an image in memory of its own).
#include <new>

#include "pellandor/readerState.h"

namespace pellandor {

std::int32_t frameReader::imageCount() const
{
    if (!self || !self->reader || self->displayer || self->frames == 0)
        return 0;
    return std::int32_t(self->reader->imageDescriptors.size());
}

bool frameReader::image(std::int32_t number, struct image& out)
{
    if (!self || !self->problem.empty() || number < 0 || number >= imageCount())
        return false;
    gifReader& r = *self->reader;
    const auto n = std::uint32_t(number);
    try {
        const gifDecodedImage decoded = r.decodeImage(n);
        const gifImageDescriptor& d = *r.imageDescriptors.at(n);
        out.area = {d.left, d.top, d.width, d.height};
        out.interlaced = d.interlaceFlag != 0;
        out.indices = decoded.indices;
        out.length = decoded.indices ? decoded.length : 0;
        out.damaged = decoded.result != 1;
        const std::uint8_t* local = n < r.localColorTables.size() ? r.localColorTables.at(n) : nullptr;
        if (d.localTableFlag && local) {
            out.palette = local;
            out.paletteEntries = std::int32_t(2) << d.localTableSize;
        } else if (r.screenDescriptor.globalTableFlag) {
            out.palette = r.globalColorTable;
            out.paletteEntries = r.screenDescriptor.globalTableEntries;
        } else {
            out.palette = nullptr;
            out.paletteEntries = 0;
        }
        const gifGraphicControl* control = n < r.graphicControls.size() ? r.graphicControls.at(n) : nullptr;
        out.transparentIndex = control && control->transparencyFlag ? control->transparentIndex : -1;
        out.disposal = control ? control->disposalMethod : 0;
        out.delayMs = control ? std::int32_t(control->delayTime) * 10 : 0;
        out.frame = self->sequence.frameOfImage(n);
        return true;
    } catch (...) {
        self->fail(result::outOfMemory, problemOfException());
        return false;
    }
}

} // namespace pellandor
