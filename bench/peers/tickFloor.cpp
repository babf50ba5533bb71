// The tick's floor (see tickFloor.h), over the standard reader's images.
#include "bench/peers/tickFloor.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "bench/common/benchFiles.h"
#include "frames/frameSchedule.h"
#include "frames/storedRows.h"

namespace {

struct screenRect {
    uint32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The image's decoded indices painted onto `canvas` (`width` x `height`
// RGBA words): each index but the transparent one through the image's
// palette; returns the rectangle it covers, clipped to the canvas.
screenRect paintImage(const gifReader& reader, uint32_t image, const gifDecodedImage& decoded,
                      std::vector<uint32_t>& canvas, uint32_t width, uint32_t height)
{
    const gifImageDescriptor& d = *reader.imageDescriptors.at(image);
    const uint8_t* table = d.localTableFlag && reader.localColorTables.at(image)
                               ? reader.localColorTables.at(image)
                               : reader.globalColorTable;
    uint32_t palette[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = uint32_t(table[i * 3]) | uint32_t(table[i * 3 + 1]) << 8 | uint32_t(table[i * 3 + 2]) << 16 |
                     0xFF000000u;
    const gifGraphicControl* control =
        image < reader.graphicControls.size() ? reader.graphicControls.at(image) : nullptr;
    const int transparent = control && control->transparencyFlag ? control->transparentIndex : -1;
    screenRect covered{std::min<uint32_t>(d.left, width), std::min<uint32_t>(d.top, height),
                       std::min<uint32_t>(d.left + d.width, width), std::min<uint32_t>(d.top + d.height, height)};
    const uint32_t columns = covered.right - covered.left;
    uint32_t storedRow = 0;
    for (const gifRowPass& pass : gifStoredRowPasses(d.interlaceFlag == 1)) {
        for (uint32_t row = pass.first; row < d.height; row += pass.step, ++storedRow) {
            const uint64_t from = uint64_t(storedRow) * d.width;
            if (from + d.width > decoded.length || d.top + row >= height)
                continue;
            const uint8_t* indices = decoded.indices + from;
            uint32_t* out = canvas.data() + size_t(d.top + row) * width + covered.left;
            for (uint32_t x = 0; x < columns; ++x)
                if (indices[x] != transparent)
                    out[x] = palette[indices[x]];
        }
    }
    return covered;
}

} // namespace

void tickFloor(benchmark::State& state, const char* fileName)
{
    const std::vector<uint8_t> stream = readBenchFile(fileName);
    gifReader reader(initialDecodeCapacity);
    reader.rules = gifRules::standard;
    if (reader.parseStream(stream.data(), uint32_t(stream.size())) != 1) {
        state.SkipWithError("the file did not parse");
        return;
    }
    std::vector<gifDisplayedFrame> frames;
    scheduleFrames(reader, reader.loopExtension, frames);
    const uint32_t width = reader.screenDescriptor.width, height = reader.screenDescriptor.height;
    std::vector<uint32_t> canvas(size_t(width) * height), window(size_t(width) * height);
    size_t next = frames.size() > 1 ? 1 : 0;
    for (auto _ : state) {
        const gifDisplayedFrame& frame = frames[next];
        screenRect changed{width, height, 0, 0};
        for (uint32_t i = 0; i < frame.imageCount; ++i) {
            const uint32_t image = frame.firstImage + i;
            const screenRect r = paintImage(reader, image, reader.decodeImage(image), canvas, width, height);
            changed = {std::min(changed.left, r.left), std::min(changed.top, r.top),
                       std::max(changed.right, r.right), std::max(changed.bottom, r.bottom)};
        }
        for (uint32_t y = changed.top; y < changed.bottom; ++y)
            std::memcpy(window.data() + size_t(y) * width + changed.left,
                        canvas.data() + size_t(y) * width + changed.left,
                        size_t(changed.right - changed.left) * sizeof(uint32_t));
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
        next = next + 1 < frames.size() ? next + 1 : 0;
    }
}
