// Fuzz target: arbitrary bytes parsed as a whole GIF stream by
// gifReader::parseStream under each rule set. Classic: the model checked
// (lists in step, every counted image paired, index buffers of exactly their
// lengths, messages in the order the parser shows them), then emptied with
// clearParts and a second, fixed stream parsed into it, which must come out
// whole. Standard: the model checked and every image decoded, twice, without
// a single message box; then the same bytes parsed as kept by the caller,
// whose images, read where they lie, decode as the joined copies do.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gif/gifReader.h"
#include "tests/malformed/gifModelChecks.h"

namespace {
// One 2x1 image after a graphic control: what a reused model must still parse.
const uint8_t wellFormed[] = {'G', 'I', 'F', '8', '9',  'a',  2, 0, 1,  0,    0x80, 0, 0,    0, 0,
                              0,   255, 255, 255, 0x21, 0xF9, 4, 0, 10, 0,    0,    0, 0x2C, 0, 0,
                              0,   0,   2,   0,   1,    0,    0, 2, 2,  0x4C, 0x0A, 0, 0x3B};

void fail(const char* stage, const std::string& problem)
{
    std::fprintf(stderr, "gifParse: %s: %s\n", stage, problem.c_str());
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0xFFFFFFFFu)
        return 0;
    gifChecks::messageCapture capture;
    gifReader reader(initialDecodeCapacity);
    int32_t result = reader.parseStream(data, uint32_t(size));
    std::string problem = gifChecks::checkParsedModel(reader, result, capture.messages());
    if (!problem.empty())
        fail("after the parse", problem);

    reader.clearParts();
    problem = gifChecks::checkEmptied(reader);
    if (!problem.empty())
        fail("after clearParts", problem);
    capture.clear();
    result = reader.parseStream(wellFormed, sizeof wellFormed);
    problem = gifChecks::checkParsedModel(reader, result, capture.messages());
    if (!problem.empty())
        fail("reparsing", problem);
    if (result != 1 || reader.indexBufferLengths.size() != 1 || reader.indexBufferLengths.at(0) != 2)
        fail("reparsing", "the well-formed stream did not decode to its 2 indices");

    capture.clear();
    gifReader standard(initialDecodeCapacity);
    standard.rules = gifRules::standard;
    result = standard.parseStream(data, uint32_t(size));
    problem = gifChecks::checkStandardModel(standard, result, capture.messages());
    if (!problem.empty())
        fail("after the standard parse", problem);

    // Bytes the caller keeps: every image read where it lies decodes as the
    // joined copy does, with the same warnings.
    std::vector<uint8_t> kept(data, data + size); // exactly the bytes, so a read past them shows
    gifReader inPlace(initialDecodeCapacity);
    inPlace.rules = gifRules::standard;
    inPlace.callerKeepsBytes = true;
    if (inPlace.parseStream(kept.data(), uint32_t(size)) != result ||
        inPlace.imageDescriptors.size() != standard.imageDescriptors.size())
        fail("the parse of kept bytes", "lists other images than the parse that joins them");
    for (uint32_t image = 0; image < standard.imageDescriptors.size(); ++image) {
        const gifDecodedImage a = standard.decodeImage(image);
        const std::vector<uint8_t> joined(a.indices, a.indices + a.length);
        const gifDecodedImage b = inPlace.decodeImage(image);
        if (a.result != b.result || std::vector<uint8_t>(b.indices, b.indices + b.length) != joined)
            fail("the parse of kept bytes", "image " + std::to_string(image) + " decodes unlike its joined copy");
    }
    if (inPlace.warnings != standard.warnings)
        fail("the parse of kept bytes", "warns unlike the parse that joins the data");
    return 0;
}
