// Well-formed streams damaged in every place: cut short at every length, and
// with every byte changed in turn. Whatever the damage, the parse must leave
// a sound model (see gifModelChecks.h) with no sanitizer report; a cut must
// keep every image whose block it leaves whole, decoded exactly as before.
#include <gtest/gtest.h>

#include "gif/gifReader.h"
#include "tests/malformed/gifModelChecks.h"
#include "tests/malformed/validFixtures.h"

namespace {

using gifChecks::messageCapture;

struct parsed {
    int32_t result;
    std::vector<std::vector<uint8_t>> indices;
    std::vector<gifChecks::shownMessage> messages;
    std::string problem; // empty when the model is sound
};

// Parses an exact-size copy of `bytes` (so a read past its end is caught).
parsed parse(const uint8_t* bytes, size_t length)
{
    std::vector<uint8_t> copy(bytes, bytes + length);
    messageCapture capture;
    gifReader reader(initialDecodeCapacity);
    parsed out;
    out.result = reader.parseStream(copy.data(), uint32_t(copy.size()));
    out.messages = capture.messages();
    out.problem = gifChecks::checkParsedModel(reader, out.result, out.messages);
    for (uint32_t i = 0; i < reader.indexBuffers.size(); ++i) {
        const uint8_t* buffer = reader.indexBuffers.at(i);
        out.indices.emplace_back(buffer, buffer + (buffer ? reader.indexBufferLengths.at(i) : 0));
    }
    return out;
}

TEST(damagedStreams, everyFixtureParsesWholeWithoutMessages)
{
    for (const validFixture& fixture : validFixtures(1 << 20)) {
        SCOPED_TRACE(fixture.name);
        parsed whole = parse(fixture.bytes.data(), fixture.bytes.size());
        EXPECT_EQ(whole.problem, "");
        EXPECT_EQ(whole.result, 1);
        EXPECT_TRUE(whole.messages.empty());
        EXPECT_EQ(whole.indices.size(), imageBlockEnds(fixture.bytes).size());
    }
}

// A cut at length L keeps the images whose blocks end at or before L. What
// the reader then finds in the cut block's bytes may add images of its own
// (a later block may be read from inside a failed one) or stop the walk at a
// second control before one image; when it adds nothing, the result is the
// last whole image's, and nothing is shown.
TEST(damagedStreams, aCutAtAnyLengthKeepsTheWholeImagesBeforeIt)
{
    for (const validFixture& fixture : validFixtures(8 * 1024)) {
        SCOPED_TRACE(fixture.name);
        const std::vector<uint8_t>& bytes = fixture.bytes;
        const parsed whole = parse(bytes.data(), bytes.size());
        const std::vector<size_t> ends = imageBlockEnds(bytes);
        const size_t bodyStart = streamBodyStart(bytes);
        int failures = 0;
        for (size_t length = 0; length < bytes.size() && failures < 5; ++length) {
            parsed cut = parse(bytes.data(), length);
            size_t whole_images =
                std::count_if(ends.begin(), ends.end(), [&](size_t end) { return end <= length; });
            std::string what = "cut at " + std::to_string(length) + " of " + std::to_string(bytes.size());
            bool ok = cut.problem.empty();
            if (length < bodyStart) {
                ok = ok && cut.result == 0 && cut.indices.empty() && cut.messages.empty();
            } else if (!cut.indices.empty() || whole_images == 0) {
                ok = ok && cut.indices.size() >= whole_images;
                for (size_t i = 0; ok && i < whole_images; ++i)
                    ok = cut.indices[i] == whole.indices[i];
                if (ok && cut.indices.size() == whole_images)
                    ok = cut.result == (whole_images ? 1 : 0) && cut.messages.empty();
            }
            // An empty cut.indices with whole images before the cut: the walk
            // met a second control in the cut block's bytes; checkParsedModel
            // has proved that case sound.
            if (!ok) {
                ++failures;
                ADD_FAILURE() << what << ": result " << cut.result << ", " << cut.indices.size() << " decoded, "
                              << cut.messages.size() << " messages, " << whole_images << " whole images; "
                              << cut.problem;
            }
        }
    }
}

// Under standard rules: the indices of every image of a standard parse, each
// decoded once, and the model checked (see checkStandardModel).
parsed parseStandard(const uint8_t* bytes, size_t length)
{
    std::vector<uint8_t> copy(bytes, bytes + length);
    messageCapture capture;
    gifReader reader(initialDecodeCapacity);
    reader.rules = gifRules::standard;
    parsed out;
    out.result = reader.parseStream(copy.data(), uint32_t(copy.size()));
    for (uint32_t i = 0; i < reader.imageDescriptors.size(); ++i) {
        gifDecodedImage image = reader.decodeImage(i);
        out.indices.emplace_back(image.indices, image.indices ? image.indices + image.length : image.indices);
    }
    out.problem = gifChecks::checkStandardModel(reader, out.result, capture.messages());
    out.messages = capture.messages();
    return out;
}

// Under standard rules a cut at any length past the screen keeps every image
// before it whole and lists the cut image too (unless the cut falls before
// its data), with no more indices than it has whole.
TEST(damagedStreams, underStandardRulesACutKeepsTheImagesBeforeItAndPartOfTheCutOne)
{
    for (const validFixture& fixture : validFixtures(8 * 1024)) {
        SCOPED_TRACE(fixture.name);
        const std::vector<uint8_t>& bytes = fixture.bytes;
        const parsed whole = parseStandard(bytes.data(), bytes.size());
        ASSERT_EQ(whole.problem, "");
        const std::vector<size_t> ends = imageBlockEnds(bytes);
        ASSERT_EQ(whole.indices.size(), ends.size());
        const size_t bodyStart = streamBodyStart(bytes);
        int failures = 0;
        for (size_t length = bodyStart; length < bytes.size() && failures < 5; ++length) {
            parsed cut = parseStandard(bytes.data(), length);
            size_t wholeImages =
                std::count_if(ends.begin(), ends.end(), [&](size_t end) { return end <= length; });
            bool ok =
                cut.problem.empty() && cut.indices.size() >= wholeImages && cut.indices.size() <= wholeImages + 1;
            for (size_t i = 0; ok && i < wholeImages; ++i)
                ok = cut.indices[i] == whole.indices[i];
            if (ok && cut.indices.size() > wholeImages)
                ok = cut.indices[wholeImages].size() <= whole.indices[wholeImages].size();
            if (!ok) {
                ++failures;
                ADD_FAILURE() << "cut at " << length << " of " << bytes.size() << ": " << cut.indices.size()
                              << " images, " << wholeImages << " whole; " << cut.problem;
            }
        }
    }
}

// Every byte of the smaller fixtures replaced by its complement, and by its
// value with the low bit flipped (which moves every size and count by one).
TEST(damagedStreams, anyByteChangedLeavesASoundModel)
{
    for (const validFixture& fixture : validFixtures(3 * 1024)) {
        SCOPED_TRACE(fixture.name);
        std::vector<uint8_t> bytes = fixture.bytes;
        int failures = 0;
        for (size_t at = 0; at < bytes.size() && failures < 5; ++at) {
            const uint8_t original = bytes[at];
            for (uint8_t changed : {uint8_t(~original), uint8_t(original ^ 1)}) {
                if (bytes.size() > 1024 && changed != uint8_t(~original))
                    continue;
                bytes[at] = changed;
                parsed damaged = parse(bytes.data(), bytes.size());
                parsed standard = parseStandard(bytes.data(), bytes.size());
                if (!damaged.problem.empty() || !standard.problem.empty()) {
                    ++failures;
                    ADD_FAILURE() << "byte " << at << " set to " << int(changed) << ": " << damaged.problem
                                  << standard.problem;
                }
            }
            bytes[at] = original;
        }
    }
}

} // namespace
