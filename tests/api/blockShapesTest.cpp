// Blocks of every shape the block walk and the gif reader could read apart:
// graphic controls of sizes other than 4, application, comment, plain text
// and unknown extensions, images with and without local tables, data cut by
// the end, stray bytes between blocks, the trailer and what follows it. On
// each, under every rule set the incremental decoder walks in pieces: at
// every length of the stream the gif reader, walking on as the bytes come,
// stops exactly where the block walk says the complete blocks end, having
// listed the images the walk counts, and ends with the model a whole parse
// makes; and the decoder, fed in pieces cut anywhere, gives the whole
// buffer's frames and says the end once.
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include "gif/gifReader.h"
#include "pellandor/streamWalk.h"
#include "tests/api/apiFixtures.h"
#include "tools/gifwrite/gifWriter.h"

namespace {

struct blockShape {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::uint32_t images; // what a whole parse lists
};

// Header and screen (4 x 2, four greys), then two images with delays, then
// `between`, then (unless `ending` is given) a third image and the trailer;
// with `ending`, those bytes end the stream instead. (Two images before, so
// that a decoder fed in pieces has let go of the first one's bytes when it
// comes to the blocks between.)
std::vector<std::uint8_t> streamWith(const std::vector<std::uint8_t>& between,
                                     const std::vector<std::uint8_t>* ending = nullptr)
{
    gifWriter w;
    w.header();
    w.screen({.width = 4, .height = 2, .globalTable = gifGrayPalette(4)});
    w.graphicControl({.disposalMethod = 1, .delayTime = 5});
    w.image({.width = 4, .height = 2}, {0, 1, 2, 3, 3, 2, 1, 0});
    w.graphicControl({.disposalMethod = 1, .delayTime = 6});
    w.image({.top = 1, .width = 3, .height = 1}, {2, 2, 1});
    w.raw(between);
    if (ending) {
        w.raw(*ending);
        return w.bytes;
    }
    w.graphicControl({.transparencyFlag = 1, .delayTime = 7, .transparentIndex = 0});
    w.image({.left = 1, .width = 2, .height = 2}, {3, 0, 0, 3});
    w.trailer();
    return w.bytes;
}

std::vector<std::uint8_t> ended(const std::vector<std::uint8_t>& ending) { return streamWith({}, &ending); }

std::vector<std::uint8_t> concat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// An image block on its own: the descriptor and local table of `frame`, then its data.
std::vector<std::uint8_t> imageBlock(const gifFrame& frame, const std::vector<std::uint8_t>& indices)
{
    gifWriter w;
    w.image(frame, indices);
    return w.bytes;
}

const std::vector<std::uint8_t> netscape = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};

std::vector<blockShape> everyBlockShape()
{
    const std::vector<gifColor> reds = {{255, 0, 0}, {128, 0, 0}, {64, 0, 0}, {0, 0, 0}};
    const std::vector<std::uint8_t> withLocalTable =
        imageBlock({.width = 4, .height = 2, .localTable = reds}, {3, 2, 1, 0, 0, 1, 2, 3});
    const std::vector<std::uint8_t> interlaced = imageBlock(
        {.width = 4, .height = 2, .localTable = std::vector<gifColor>(256, {9, 9, 9}), .interlaceFlag = 1},
        {1, 1, 0, 0, 0, 0, 1, 1});
    // A descriptor, code size 2 and a sub-block of 5 of which 2 bytes are there.
    const std::vector<std::uint8_t> cutData = {0x2C, 0, 0, 0, 0, 4, 0, 2, 0, 0, 2, 5, 0x8C, 0x2D};
    const std::vector<std::uint8_t> loopBlock = concat(concat({0x21, 0xFF, 11}, netscape), {3, 1, 0, 0, 0});
    return {
        // Graphic controls: read as their 8 bytes, stepped over by their sub-blocks.
        {"a graphic control of size 0 before an image", streamWith({0x21, 0xF9, 0}), 3},
        {"a graphic control of size 2", streamWith({0x21, 0xF9, 2, 0x09, 5, 0}), 3},
        {"a graphic control of size 6", streamWith({0x21, 0xF9, 6, 0x05, 10, 0, 1, 0xAA, 0xBB, 0}), 3},
        {"a graphic control with a second sub-block", streamWith({0x21, 0xF9, 4, 0x04, 10, 0, 1, 3, 7, 8, 9, 0}),
         3},
        {"two graphic controls of size 0 in a row", streamWith({0x21, 0xF9, 0, 0x21, 0xF9, 0}), 3},
        {"a graphic control of size 0 and the trailer, 8 bytes short", ended({0x21, 0xF9, 0, 0x3B}), 2},
        {"a graphic control of size 0, the trailer and bytes past it",
         ended({0x21, 0xF9, 0, 0x3B, 1, 2, 3, 4, 5, 6}), 2},
        {"a graphic control cut by the end of the stream", ended({0x21, 0xF9, 4, 0x01}), 2},
        // Application extensions.
        {"a loop extension", streamWith(loopBlock), 3},
        {"a loop extension of a 5-byte sub-block",
         streamWith(concat(concat({0x21, 0xFF, 11}, netscape), {5, 1, 3, 0, 0xAA, 0xBB, 0})), 3},
        {"a loop extension cut after its identifier", ended(concat({0x21, 0xFF, 11}, netscape)), 2},
        {"an application extension whose identifier is 3 bytes",
         streamWith({0x21, 0xFF, 3, 'A', 'B', 'C', 2, 1, 2, 0}), 3},
        {"an application extension of no sub-blocks", streamWith({0x21, 0xFF, 0}), 3},
        // Comments, plain text and labels no reader knows.
        {"a comment of several sub-blocks", streamWith({0x21, 0xFE, 3, 'a', 'b', 'c', 2, 'd', 'e', 0}), 3},
        {"an empty comment", streamWith({0x21, 0xFE, 0}), 3},
        {"a plain text extension",
         streamWith({0x21, 0x01, 12, 0, 0, 0, 0, 8, 0, 8, 0, 8, 8, 1, 0, 2, 'h', 'i', 0}), 3},
        {"a plain text extension of a 5-byte header", streamWith({0x21, 0x01, 5, 1, 2, 3, 4, 5, 2, 'h', 'i', 0}),
         3},
        {"an extension of an unknown label", streamWith({0x21, 0x99, 2, 0xAA, 0xBB, 0}), 3},
        {"an extension labelled as an image", streamWith({0x21, 0x2C, 1, 0, 0}), 3},
        {"an extension introducer at the very end", ended({0x21}), 2},
        // Images.
        {"an image with a local table", streamWith(withLocalTable), 4},
        {"an interlaced image with a table of 256 colours", streamWith(interlaced), 4},
        {"an image with no data", streamWith({0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0, 2, 0}), 4},
        {"an image whose data the stream cuts", ended(cutData), 3},
        {"an image cut inside its local table", ended({0x2C, 0, 0, 0, 0, 4, 0, 2, 0, 0x81, 1, 2, 3, 4}), 3},
        {"an image descriptor cut short", ended({0x2C, 0, 0, 0, 0, 4}), 2},
        // Between and after the blocks.
        {"a stray 0 byte between images", streamWith({0}), 2},
        {"a stray byte before an image", streamWith({0x2A}), 2},
        {"no trailer", ended(withLocalTable), 3},
        {"bytes past the trailer", ended({0x3B, 0x21, 0xF9, 0, 0x2C}), 2},
    };
}

// Test parameters print as the shape's name.
void PrintTo(const blockShape& shape, std::ostream* out) { *out << shape.name; }

class blockShapes : public testing::TestWithParam<std::tuple<blockShape, pellandor::rules>> { };

std::string shapeName(const testing::TestParamInfo<blockShapes::ParamType>& info)
{
    return testName(std::get<0>(info.param).name) + "_" + rulesName(std::get<1>(info.param));
}

gifRules gifRulesFor(pellandor::rules rules)
{
    return rules == pellandor::rules::gif89a ? gifRules::gif89a : gifRules::standard;
}

// The decoder fed the stream in pieces that end at each of `cuts` (then at
// its end), every frame asked for after each piece; finish() once the bytes
// are all in and the end has not come. `ends` counts the ends said, and a
// result other than a frame, need-more-data or the end fails the test.
std::vector<pellandor::frame> piecedFrames(const std::vector<std::uint8_t>& bytes, pellandor::rules rules,
                                           const std::vector<std::size_t>& cuts, int& ends)
{
    pellandor::streamDecoder decoder(rules);
    std::vector<pellandor::frame> frames;
    pellandor::frame f{};
    ends = 0;
    std::size_t at = 0;
    auto drain = [&](const char* when) {
        pellandor::result r;
        while ((r = decoder.next(f)) == pellandor::result::ok)
            frames.push_back(f);
        if (r == pellandor::result::end)
            ++ends;
        else
            EXPECT_EQ(r, pellandor::result::needMoreData) << when << " " << at << " bytes: " << decoder.problem();
        return r == pellandor::result::end;
    };
    for (std::size_t cut : cuts) {
        decoder.append(bytes.data() + at, cut - at);
        at = cut;
        if (drain("after"))
            return frames;
    }
    decoder.append(bytes.data() + at, bytes.size() - at);
    at = bytes.size();
    if (!drain("after all"))
        decoder.finish();
    if (ends == 0)
        drain("finished after");
    return frames;
}

} // namespace

TEST_P(blockShapes, theReaderStopsWhereTheWalkSaysTheCompleteBlocksEnd)
{
    const auto& [shape, rules] = GetParam();
    const std::vector<std::uint8_t>& bytes = shape.bytes;
    const gifSwitches& switches = gifSwitchesOf(gifRulesFor(rules));
    pellandor::streamWalk walk(switches);
    gifReader pieced(4096);
    pieced.rules = gifRulesFor(rules);
    bool begun = false;
    for (std::size_t length = 1; length <= bytes.size(); ++length) {
        walk.walk(bytes.data(), length);
        // Once the walk has ended the decoder parses the rest as the last piece.
        if (walk.ended())
            break;
        if (!walk.screenRead())
            continue;
        const auto n = std::uint32_t(length);
        if (!begun) {
            ASSERT_EQ(pieced.beginStream(bytes.data(), n), 1) << length << " bytes";
            begun = true;
        }
        std::uint32_t stopped = 0;
        const auto walkTo = std::uint32_t(walk.completeEnd());
        pieced.continueStream(bytes.data(), n, walkTo, false, stopped);
        ASSERT_EQ(stopped, walkTo) << "with " << length << " bytes in";
        ASSERT_EQ(pieced.imageDescriptors.size(), walk.completeImages()) << "with " << length << " bytes in";
    }
    const auto n = std::uint32_t(bytes.size());
    if (!begun) {
        ASSERT_EQ(pieced.beginStream(bytes.data(), n), 1);
    }
    std::uint32_t stopped = 0;
    const std::int32_t piecedResult = pieced.continueStream(bytes.data(), n, n, true, stopped);

    gifReader whole(4096);
    whole.rules = gifRulesFor(rules);
    EXPECT_EQ(piecedResult, whole.parseStream(bytes.data(), n));
    EXPECT_EQ(whole.imageDescriptors.size(), shape.images);
    EXPECT_EQ(pieced.warnings, whole.warnings);
    EXPECT_EQ(pieced.plays, whole.plays);
    ASSERT_EQ(pieced.imageDescriptors.size(), whole.imageDescriptors.size());
    ASSERT_EQ(pieced.rawGraphicControls.size(), whole.rawGraphicControls.size());
    for (std::uint32_t i = 0; i < whole.imageDescriptors.size(); ++i) {
        SCOPED_TRACE("image " + std::to_string(i));
        const std::uint8_t* control = whole.rawGraphicControls.at(i);
        ASSERT_EQ(pieced.rawGraphicControls.at(i) == nullptr, control == nullptr);
        if (control) {
            EXPECT_EQ(std::memcmp(pieced.rawGraphicControls.at(i), control, gifGraphicControlBytes), 0);
        }
        ASSERT_EQ(pieced.imageDataSizes.at(i), whole.imageDataSizes.at(i));
        if (whole.imageDataSizes.at(i) > 0) {
            EXPECT_EQ(std::memcmp(pieced.imageData.at(i), whole.imageData.at(i), whole.imageDataSizes.at(i)), 0);
        }
    }
}

TEST_P(blockShapes, piecesCutAnywhereGiveTheWholeBuffersFrames)
{
    const auto& [shape, rules] = GetParam();
    const std::vector<std::uint8_t>& bytes = shape.bytes;
    const std::vector<pellandor::frame> want = framesOf(bytes, rules);
    // Where the first image is complete: a piece ending there is parsed
    // and its bytes let go of, so a later piece read otherwise than the walk
    // reads it shows, with no parse from the start to fall back on.
    pellandor::streamWalk walk;
    std::size_t first = 1;
    while (first < bytes.size() && (walk.walk(bytes.data(), first), walk.completeImages() == 0))
        ++first;
    // Two pieces cut at every byte; the first image, then two pieces cut at
    // every byte after it; and pieces of 1, 7 and 4096 bytes.
    std::vector<std::vector<std::size_t>> cutLists;
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
        cutLists.push_back({cut});
        if (cut > first)
            cutLists.push_back({first, cut});
    }
    for (std::size_t piece : {1, 7, 4096}) {
        std::vector<std::size_t> cuts;
        for (std::size_t at = piece; at < bytes.size(); at += piece)
            cuts.push_back(at);
        cutLists.push_back(cuts);
    }
    for (const std::vector<std::size_t>& cuts : cutLists) {
        SCOPED_TRACE(cuts.empty() ? std::string("whole")
                                  : "cut first at " + std::to_string(cuts.front()) + ", " +
                                        std::to_string(cuts.size()) + " cuts");
        int ends = 0;
        const std::vector<pellandor::frame> got = piecedFrames(bytes, rules, cuts, ends);
        EXPECT_EQ(ends, 1);
        ASSERT_EQ(firstFrameDifference(got, want), "");
    }
}

INSTANTIATE_TEST_SUITE_P(everyShape, blockShapes,
                         testing::Combine(testing::ValuesIn(everyBlockShape()),
                                          testing::Values(pellandor::rules::standard, pellandor::rules::gif89a)),
                         shapeName);
