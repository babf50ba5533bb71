// The well-formed streams of the malformed-input suite: recipes written with
// gifWriter and the small GIF files shipped in data/ and tests/fixtures/.
#include "tests/malformed/validFixtures.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "tools/gifwrite/gifWriter.h"

namespace {

std::vector<uint8_t> pattern(size_t count, int colours, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> indices(count);
    for (uint8_t& index : indices)
        index = uint8_t(random() % colours);
    return indices;
}

// Every kind of block the reader knows, a local table, an interlaced image
// and a transparent control: the stream most likely to show a cut that goes
// wrong in one block kind only.
std::vector<uint8_t> everyBlockKind()
{
    gifWriter w;
    w.header().screen({.width = 6, .height = 4, .globalTable = gifGrayPalette(4), .backgroundIndex = 1});
    w.comment("made for the malformed-input suite");
    w.loopForever();
    w.graphicControl({.disposalMethod = 1, .delayTime = 10});
    w.image({.width = 4, .height = 2}, pattern(8, 4, 1));
    w.plainText("hi", 0, 0, 8, 8);
    w.graphicControl({.disposalMethod = 2, .transparencyFlag = 1, .delayTime = 5, .transparentIndex = 3});
    w.image({.left = 2, .top = 1, .width = 3, .height = 3, .localTable = gifGrayPalette(8), .interlaceFlag = 1},
            pattern(9, 8, 2));
    w.image({.width = 6, .height = 4}, pattern(24, 4, 3));
    w.trailer();
    return w.bytes;
}

// One image in 1-byte sub-blocks with the smallest code size: a cut can fall
// on any sub-block boundary.
std::vector<uint8_t> oneByteSubBlocks()
{
    gifWriter w;
    w.header().screen({.width = 8, .height = 4, .globalTable = gifGrayPalette(2)});
    w.image({.width = 8, .height = 4}, pattern(32, 2, 4), {.lzw = {.minimumCodeSize = 2}, .subBlockSize = 1});
    w.trailer();
    return w.bytes;
}

// Random 8-bit pixels, many enough to fill the table, with a deferred clear:
// the encoder goes on with 12-bit codes from the full table.
std::vector<uint8_t> deferredClear()
{
    gifWriter w;
    w.header().screen({.width = 64, .height = 64, .globalTable = gifCubePalette()});
    w.image({.width = 64, .height = 64}, pattern(64 * 64, 252, 5),
            {.lzw = {.minimumCodeSize = 8, .clearWhenFull = false}});
    w.trailer();
    return w.bytes;
}

// Codes without a leading clear code and without an end code.
std::vector<uint8_t> noClearNoEnd()
{
    gifWriter w;
    w.header().screen({.width = 5, .height = 5, .globalTable = gifGrayPalette(16)});
    w.graphicControl({.delayTime = 0});
    w.image({.width = 5, .height = 5}, pattern(25, 16, 6),
            {.lzw = {.minimumCodeSize = 4, .clearAtStart = false, .endCode = false}});
    w.graphicControl({.delayTime = 300});
    w.image({.width = 5, .height = 5}, pattern(25, 16, 7), {.lzw = {.minimumCodeSize = 4, .endCode = false}});
    w.trailer();
    return w.bytes;
}

// Frames with local tables only, no global table.
std::vector<uint8_t> localTablesOnly()
{
    gifWriter w;
    w.header().screen({.width = 4, .height = 4});
    for (uint32_t frame = 0; frame < 3; ++frame) {
        w.graphicControl({.disposalMethod = uint8_t(frame), .delayTime = 20});
        w.image({.left = uint16_t(frame), .width = 3, .height = 3, .localTable = gifGrayPalette(4)},
                pattern(9, 4, 10 + frame));
    }
    w.trailer();
    return w.bytes;
}

bool isGif89a(const std::vector<uint8_t>& bytes)
{
    static const uint8_t signature[6] = {'G', 'I', 'F', '8', '9', 'a'};
    return bytes.size() >= 6 && std::equal(signature, signature + 6, bytes.begin());
}

} // namespace

std::string sourceRoot() { return PELLANDOR_SOURCE_DIR; }

std::vector<uint8_t> readWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<validFixture> validFixtures(size_t maxBytes)
{
    std::vector<validFixture> fixtures = {
        {"recipe: every block kind", everyBlockKind()},   {"recipe: one-byte sub-blocks", oneByteSubBlocks()},
        {"recipe: deferred clear", deferredClear()},      {"recipe: no clear, no end code", noClearNoEnd()},
        {"recipe: local tables only", localTablesOnly()},
    };
    std::erase_if(fixtures, [&](const validFixture& f) { return f.bytes.size() > maxBytes; });

    // Only the top of data/bench: data/bench/standard holds files that the
    // classic parse does not read whole.
    std::vector<std::filesystem::path> files;
    for (const char* folder : {"data/Pellandor", "data/bench", "tests/fixtures/foreign"}) {
        std::filesystem::path dir = std::filesystem::path(sourceRoot()) / folder;
        if (!std::filesystem::is_directory(dir))
            continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            std::string extension = entry.path().extension().string();
            std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
            if (entry.is_regular_file() && extension == ".gif" && entry.file_size() <= maxBytes)
                files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        std::vector<uint8_t> bytes = readWholeFile(path.string());
        if (isGif89a(bytes))
            fixtures.push_back({path.lexically_relative(sourceRoot()).string(), bytes});
    }
    return fixtures;
}

size_t streamBodyStart(const std::vector<uint8_t>& stream)
{
    size_t at = 13;
    if (stream.size() >= 13 && (stream[10] & 0x80))
        at += 3 * (size_t(2) << (stream[10] & 7));
    return at;
}

std::vector<size_t> imageBlockEnds(const std::vector<uint8_t>& stream)
{
    std::vector<size_t> ends;
    size_t at = streamBodyStart(stream);
    auto skipChain = [&] {
        while (at < stream.size() && stream[at] != 0)
            at += stream[at] + 1;
        ++at;
    };
    while (at < stream.size() && stream[at] != 0x3B) {
        if (stream[at] == 0x21) {
            at += 2;
            skipChain();
        } else if (stream[at] == 0x2C && at + 10 <= stream.size()) {
            uint8_t packed = stream[at + 9];
            at += 10;
            if (packed & 0x80)
                at += 3 * (size_t(2) << (packed & 7));
            ++at; // the minimum code size
            skipChain();
            ends.push_back(at);
        } else {
            break;
        }
    }
    return ends;
}
