// Loading a GIF for info and indices, and how the load ended. The decode
// results come from the model: classic keeps each image's at parse,
// standard gives it from decodeImage.
#include "tools/gifframes/gifSummary.h"

#include <algorithm>
#include <cstring>

#include "frames/standardCompositor.h"
#include "tools/gifframes/commands.h"
#include "tools/gifframes/inputFile.h"
#include "tools/gifframes/limitOptions.h"

namespace {

// Reads a GIF's bytes, checks how they begin, parses them into a loadedGif and turns the outcome
// into an exit status with one reason. Bytes go from readGifFile to loadGifStream, which prepares
// a reader, parses, and then gathers a decode result for each counted image. outcomeOf reduces
// that model to a loadOutcome, and whyNotLoaded and loadStatus work from that alone, so they need
// no reader. The header checks serve twice: on the raw bytes before a load, and afterwards to
// explain a failed one.
void findDecodeResults(loadedGif& loaded)
{
    gifReader& r = *loaded.reader;
    uint32_t images = countedImages(r);
    // Both lists get one entry per counted image up front, so an index valid in one is valid in
    // the other, and an entry left empty means not decoded.
    loaded.decodeResults.assign(images, std::nullopt);
    loaded.indexLengths.assign(images, std::nullopt);
    for (uint32_t i = 0; i < images; ++i) {
        if (r.switches().readsLikeBrowsers) {
            gifDecodedImage decoded = r.decodeImage(i);
            loaded.decodeResults[i] = decoded.result;
            loaded.indexLengths[i] = decoded.length;
            continue;
        }
        // Classic: images were decoded only when the walk succeeded.
        if (i < r.decodeResults.size())
            loaded.decodeResults[i] = r.decodeResults.at(i);
        // Tested apart from the results above, as each of the reader's lists has its own length.
        if (i < r.indexBufferLengths.size())
            loaded.indexLengths[i] = r.indexBufferLengths.at(i);
    }
}

} // namespace

uint32_t countedImages(const gifReader& r)
{
    // The reader keeps parallel lists, and a stream that ends inside an image can leave some
    // shorter than others. The smallest size is the number of images with an entry in every list:
    // 3 descriptors but 2 data blocks count as 2.
    uint32_t n = r.imageDescriptors.size();
    n = std::min(n, r.rawImageDescriptors.size());
    n = std::min(n, r.minimumCodeSizes.size());
    n = std::min(n, r.imageData.size());
    n = std::min(n, r.imageDataSizes.size());
    return n;
}

bool readGifFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& problem)
{
    // The problem is reported here and also left in `problem`, so a caller that gets false has
    // nothing more to print.
    if (!readInputFile(path, bytes, problem, commandLimits().fileBytes)) {
        reportProblem(path, problem);
        return false;
    }
    return true;
}

namespace {

bool readGifChecked(const std::string& path, std::vector<uint8_t>& bytes,
                    std::string (*check)(const uint8_t*, uint64_t, gifRules), gifRules rules)
{
    std::string problem;
    if (!readGifFile(path, bytes, problem))
        return false;
    problem = check(bytes.data(), bytes.size(), rules);
    if (!problem.empty())
        reportProblem(path, problem);
    return problem.empty();
}

// The unused rules parameter gives this the same signature as headerProblem, so that either can be
// passed as `check`.
std::string notAGifUnderAnyRules(const uint8_t* bytes, uint64_t length, gifRules)
{
    return notAGifProblem(bytes, length);
}

} // namespace

bool readGifStream(const std::string& path, gifRules rules, std::vector<uint8_t>& bytes)
{
    return readGifChecked(path, bytes, headerProblem, rules);
}

bool readGifStreamToShow(const std::string& path, gifRules rules, std::vector<uint8_t>& bytes)
{
    // The classic rules load any GIF and refuse a version they do not read
    // with the handheld's own messages, as the program does.
    return readGifChecked(path, bytes,
                          gifSwitchesOf(rules).readsLikeBrowsers ? headerProblem : notAGifUnderAnyRules, rules);
}

bool loadGif(const std::string& path, gifRules rules, loadedGif& loaded)
{
    // Set before reading, so that a load that fails still carries its path and rules. Its reader
    // then stays null, which outcomeOf allows for.
    loaded.path = path;
    loaded.rules = rules;
    std::vector<uint8_t> bytes;
    if (!readGifFile(path, bytes, loaded.inputProblem))
        return false;
    loadGifStream(path, bytes, rules, loaded);
    return true;
}

void loadGifStream(const std::string& path, const std::vector<uint8_t>& bytes, gifRules rules, loadedGif& loaded)
{
    loaded.path = path;
    loaded.rules = rules;
    loaded.fileSize = bytes.size();
    loaded.reader = std::make_unique<gifReader>(initialDecodeCapacity);
    // Rules and limits have to be on the reader before parseStream runs, since they govern the
    // parse.
    loaded.reader->rules = rules;
    loaded.reader->limits = commandLimits();
    loaded.result = loaded.reader->parseStream(bytes.data(), uint32_t(bytes.size()));
    // The canvas is checked only after a successful parse; a failed one has its own reason.
    if (loaded.reader->switches().readsLikeBrowsers && loaded.result == 1)
        loaded.canvasProblem = gifCanvasLimitProblem(*loaded.reader, gifDefaultCanvasPixelLimit);
    // Runs before the warnings are printed, so that any added while decoding are printed too.
    findDecodeResults(loaded);
    for (const std::string& warning : loaded.reader->warnings)
        reportWarning(path, warning);
}

std::string notAGifProblem(const uint8_t* bytes, uint64_t length)
{
    if (length == 0)
        return "empty file";
    // The length is tested first, so memcmp stays inside the bytes. Asking for six, not three,
    // also lets headerProblem read the version once this returns "".
    if (length < 6 || std::memcmp(bytes, "GIF", 3) != 0)
        return "not a GIF file";
    return "";
}

std::string headerProblem(const uint8_t* bytes, uint64_t length, gifRules rules)
{
    static const uint8_t signature[6] = {'G', 'I', 'F', '8', '9', 'a'};
    const bool standard = gifSwitchesOf(rules).readsLikeBrowsers;
    const std::string notGif = notAGifProblem(bytes, length);
    if (!notGif.empty())
        return notGif;
    const bool older = standard && std::memcmp(bytes + 3, "87a", 3) == 0;
    if (std::memcmp(bytes, signature, 6) != 0 && !older) {
        std::string version;
        // Bytes outside printable ASCII become '?', which keeps the message on one readable line:
        // "GIF", 0x07, "9a" shows as GIF?9a.
        for (int i = 0; i < 6; ++i)
            version += bytes[i] >= 0x20 && bytes[i] < 0x7F ? char(bytes[i]) : '?';
        return std::string(standard ? "not a GIF87a or GIF89a stream" : "not a GIF89a stream") +
               " (its header is " + version + ")";
    }
    return "";
}

loadOutcome outcomeOf(const loadedGif& loaded)
{
    loadOutcome outcome;
    outcome.path = loaded.path;
    outcome.fileSize = loaded.fileSize;
    outcome.rules = loaded.rules;
    outcome.result = loaded.result;
    outcome.canvasProblem = loaded.canvasProblem;
    // Without a reader the outcome keeps its defaults: a zeroed header, no images and no limit
    // passed.
    if (const gifReader* r = loaded.reader.get()) {
        std::memcpy(outcome.header, r->header, sizeof outcome.header);
        outcome.limitPassed = r->limitPassed;
        outcome.images = countedImages(*r);
        outcome.decodedImages = r->indexBuffers.size();
    }
    return outcome;
}

std::string whyNotLoaded(const loadOutcome& outcome)
{
    // The first reason that applies wins, from the most specific down. A canvas problem comes with
    // a result of 1, so the later reasons would misdescribe it.
    if (!outcome.canvasProblem.empty())
        return outcome.canvasProblem;
    if (!outcome.limitPassed.empty())
        return withLimitOption(outcome.limitPassed);
    // The outcome holds just six header bytes while fileSize is the whole file's length; this
    // works because headerProblem never reads past the sixth byte.
    std::string problem = headerProblem(outcome.header, outcome.fileSize, outcome.rules);
    if (!problem.empty())
        return problem;
    // Six header bytes and the seven of the logical screen descriptor make 13.
    if (outcome.fileSize < 13)
        return "cut short inside the logical screen descriptor";
    if (outcome.images == 0)
        return "no image could be read";
    if (gifSwitchesOf(outcome.rules).readsLikeBrowsers)
        return "the stream could not be read";
    // Only classic rules get this far. They decode after the whole walk has succeeded, so fewer
    // decoded images than counted ones point to the structure.
    if (outcome.decodedImages < outcome.images)
        return "the block structure is damaged; nothing was decoded";
    return "the last image did not decode";
}

std::string whyNotLoaded(const loadedGif& loaded) { return whyNotLoaded(outcomeOf(loaded)); }

int loadStatus(const loadOutcome& outcome)
{
    // A file cut short by a limit is not loaded, whatever was read before it.
    if (outcome.result == 1 && outcome.canvasProblem.empty() && outcome.limitPassed.empty())
        return 0;
    reportProblem(outcome.path, whyNotLoaded(outcome));
    return 1;
}

int loadStatus(const loadedGif& loaded) { return loadStatus(outcomeOf(loaded)); }
