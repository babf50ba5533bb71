// Decoding speed of the GIF layer on the benchmark set (data/bench): decode_*
// runs the LZW decoder alone on a file's first image, parse_* the whole
// stream (blocks, copies, every image decoded). Figures are MB/s of index
// bytes; peerBench sets them beside other decoders.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/common/benchFiles.h"
#include "gif/gifReader.h"
#include "platform/core/messageBox.h"

namespace {

struct benchFile {
    const char* caseName; // what it holds and how big
    const char* fileName;
};

const benchFile files[] = {
    {"photo_100k", "photo-100k.gif"}, {"photo_1m", "photo-1m.gif"},         {"flat_1m", "flat-1m.gif"},
    {"bw_77k", "bw-small.gif"},       {"anim_320x240", "anim-320x240.gif"}, {"anim_640x480", "anim-640x480.gif"},
};

// The first image of a file, as the decoder is given it.
struct firstImage {
    std::vector<uint8_t> data;
    uint16_t minimumCodeSize = 0;
    uint32_t pixels = 0;
};

firstImage firstImageOf(const std::vector<uint8_t>& stream)
{
    firstImage image;
    gifReader reader(initialDecodeCapacity);
    if (!reader.parseStream(stream.data(), uint32_t(stream.size())) || reader.imageData.size() == 0)
        return image;
    image.data.assign(reader.imageData.at(0), reader.imageData.at(0) + reader.imageDataSizes.at(0));
    image.minimumCodeSize = *reader.minimumCodeSizes.at(0);
    image.pixels = reader.indexBufferLengths.at(0);
    return image;
}

void decodeFirstImage(benchmark::State& state, const char* fileName)
{
    firstImage image = firstImageOf(readBenchFile(fileName));
    if (image.data.empty()) {
        state.SkipWithError("benchmark file missing or unreadable");
        return;
    }
    gifDecompressor decoder(initialDecodeCapacity);
    for (auto _ : state) {
        uint8_t* indices = nullptr;
        uint32_t length = 0;
        decoder.decompress(image.data.data(), uint32_t(image.data.size()), &indices, &length,
                           image.minimumCodeSize);
        benchmark::DoNotOptimize(indices);
        std::free(indices);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * image.pixels);
}

void parseStream(benchmark::State& state, const char* fileName)
{
    std::vector<uint8_t> stream = readBenchFile(fileName);
    gifReader reader(initialDecodeCapacity);
    uint64_t indexBytes = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(reader.parseStream(stream.data(), uint32_t(stream.size())));
        indexBytes = indexBytesOf(reader);
        reader.clearParts();
    }
    if (indexBytes == 0)
        state.SkipWithError("benchmark file missing or unreadable");
    state.SetBytesProcessed(int64_t(state.iterations() * indexBytes));
}

void registerCases()
{
    for (const benchFile& file : files) {
        benchmark::RegisterBenchmark((std::string("decode_") + file.caseName).c_str(), &decodeFirstImage,
                                     file.fileName);
        benchmark::RegisterBenchmark((std::string("parse_") + file.caseName).c_str(), &parseStream, file.fileName);
    }
}

} // namespace

int main(int argc, char** argv)
{
    setMessageBoxHandler(&silentBox);
    registerCases();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
