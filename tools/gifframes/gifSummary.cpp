// Loading and describing a GIF for info and indices. The decode results come
// from the model: classic keeps each image's at parse, standard gives it
// from decodeImage.
#include "tools/gifframes/gifSummary.h"

#include <algorithm>
#include <cstring>

#include "frames/frameSchedule.h"
#include "frames/standardCompositor.h"
#include "tools/gifframes/commands.h"
#include "tools/gifframes/inputFile.h"
#include "tools/gifframes/limitOptions.h"

namespace {

void findDecodeResults(loadedGif& loaded)
{
    gifReader& r = *loaded.reader;
    uint32_t images = countedImages(r);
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
        if (i < r.indexBufferLengths.size())
            loaded.indexLengths[i] = r.indexBufferLengths.at(i);
    }
}

void writeGraphicControl(jsonWriter& json, const gifGraphicControl* c)
{
    if (!c) {
        json.null();
        return;
    }
    json.beginObject();
    json.field("disposalMethod", int64_t(c->disposalMethod));
    json.field("userInputFlag", int64_t(c->userInputFlag));
    json.field("transparencyFlag", int64_t(c->transparencyFlag));
    json.field("delayTime", int64_t(c->delayTime));
    json.field("transparentIndex", int64_t(c->transparentIndex));
    json.endObject();
}

template <typename T>
void numberOrNull(jsonWriter& json, const std::optional<T>& value)
{
    if (value)
        json.number(int64_t(*value));
    else
        json.null();
}

// One play's length, then per displayed frame its delay as the file says,
// how long it is shown while playing (playbackDelayMs) and when it starts,
// counted from the start of the play.
void writeDisplayedFrames(jsonWriter& json, const std::vector<gifDisplayedFrame>& frames)
{
    int64_t durationMs = 0;
    for (const gifDisplayedFrame& frame : frames)
        durationMs += playbackDelayMs(frame.delayMs);
    json.field("durationMs", durationMs);
    json.key("frames");
    json.beginArray();
    int64_t startMs = 0;
    for (size_t k = 0; k < frames.size(); ++k) {
        json.beginObject();
        json.field("index", int64_t(k));
        json.field("delayMs", int64_t(frames[k].delayMs));
        json.field("shownMs", int64_t(playbackDelayMs(frames[k].delayMs)));
        json.field("startMs", startMs);
        json.field("firstImage", int64_t(frames[k].firstImage));
        json.field("imageCount", int64_t(frames[k].imageCount));
        json.endObject();
        startMs += playbackDelayMs(frames[k].delayMs);
    }
    json.endArray();
}

} // namespace

uint32_t countedImages(const gifReader& r)
{
    uint32_t n = r.imageDescriptors.size();
    n = std::min(n, r.rawImageDescriptors.size());
    n = std::min(n, r.minimumCodeSizes.size());
    n = std::min(n, r.imageData.size());
    n = std::min(n, r.imageDataSizes.size());
    return n;
}

bool readGifFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& problem)
{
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
    loaded.reader->rules = rules;
    loaded.reader->limits = commandLimits();
    loaded.result = loaded.reader->parseStream(bytes.data(), uint32_t(bytes.size()));
    if (loaded.reader->switches().readsLikeBrowsers && loaded.result == 1)
        loaded.canvasProblem = gifCanvasLimitProblem(*loaded.reader, gifDefaultCanvasPixelLimit);
    findDecodeResults(loaded);
    for (const std::string& warning : loaded.reader->warnings)
        reportWarning(path, warning);
}

void writeInfo(jsonWriter& json, const loadedGif& loaded)
{
    json.beginObject();
    writeInfoMembers(json, loaded);
    json.endObject();
}

void writeInfoMembers(jsonWriter& json, const loadedGif& loaded)
{
    const gifReader& r = *loaded.reader;
    const gifScreenDescriptor& s = r.screenDescriptor;
    const bool standard = r.switches().readsLikeBrowsers;
    // The header's six bytes when they are text ("GIF89a", "GIF90a"); null
    // for a file too short or not a GIF at all, so no raw bytes reach the
    // document.
    json.key("version");
    const std::string_view header(reinterpret_cast<const char*>(r.header), 6);
    if (loaded.fileSize >= 6 &&
        std::all_of(header.begin(), header.end(), [](char c) { return c > 0x20 && c < 0x7F; }))
        json.string(header);
    else
        json.null();
    json.field("width", int64_t(s.width));
    json.field("height", int64_t(s.height));
    json.field("globalTableFlag", int64_t(s.globalTableFlag));
    json.field("globalTableEntries", int64_t(s.globalTableEntries));
    json.field("backgroundIndex", int64_t(s.backgroundIndex));
    json.field("result", int64_t(loaded.result));
    std::vector<int64_t> frameOfImage;
    if (standard) {
        json.key("rules");
        json.string(gifRulesName(loaded.rules));
        json.field("plays", int64_t(r.plays));
        // No canvas, no frames: as render, play and the library show it.
        std::vector<gifDisplayedFrame> frames;
        if (loaded.canvasProblem.empty())
            scheduleFrames(r, r.loopExtension, frames);
        json.field("frameCount", int64_t(frames.size()));
        writeDisplayedFrames(json, frames);
        for (size_t k = 0; k < frames.size(); ++k)
            frameOfImage.insert(frameOfImage.end(), frames[k].imageCount, int64_t(k));
    }
    json.key("images");
    json.beginArray();
    uint32_t images = countedImages(r);
    for (uint32_t i = 0; i < images; ++i) {
        const gifImageDescriptor* d = r.imageDescriptors.at(i);
        json.beginObject();
        json.field("left", int64_t(d->left));
        json.field("top", int64_t(d->top));
        json.field("width", int64_t(d->width));
        json.field("height", int64_t(d->height));
        json.field("interlaceFlag", int64_t(d->interlaceFlag));
        json.key("localTableEntries");
        bool hasTable = d->localTableFlag && i < r.localColorTables.size() && r.localColorTables.at(i);
        if (hasTable)
            json.number(int64_t(2) << d->localTableSize);
        else
            json.null();
        json.field("minimumCodeSize", int64_t(*r.minimumCodeSizes.at(i)));
        json.key("graphicControl");
        writeGraphicControl(json, i < r.graphicControls.size() ? r.graphicControls.at(i) : nullptr);
        json.key("decodeResult");
        numberOrNull(json, i < loaded.decodeResults.size() ? loaded.decodeResults[i] : std::nullopt);
        json.key("indexLength");
        numberOrNull(json, i < loaded.indexLengths.size() ? loaded.indexLengths[i] : std::nullopt);
        if (standard && i < frameOfImage.size())
            json.field("frame", frameOfImage[i]);
        json.endObject();
    }
    json.endArray();
    if (standard) {
        json.key("warnings");
        json.beginArray();
        for (const std::string& warning : r.warnings)
            json.string(warning);
        if (!loaded.canvasProblem.empty())
            json.string(loaded.canvasProblem);
        json.endArray();
    }
}

bool writeInfoLine(jsonWriter& json, const std::string& path, gifRules rules)
{
    json.compact = true;
    json.beginObject();
    json.key("file");
    json.string(path);
    loadedGif loaded;
    bool ok = false;
    if (!loadGif(path, rules, loaded)) {
        json.field("result", 0);
        json.key("error");
        json.string(loaded.inputProblem);
    } else {
        writeInfoMembers(json, loaded);
        ok = loadStatus(loaded) == 0;
        if (!ok) {
            json.key("error");
            json.string(whyNotLoaded(loaded));
        }
    }
    json.endObject();
    return ok;
}

std::string notAGifProblem(const uint8_t* bytes, uint64_t length)
{
    if (length == 0)
        return "empty file";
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
        for (int i = 0; i < 6; ++i)
            version += bytes[i] >= 0x20 && bytes[i] < 0x7F ? char(bytes[i]) : '?';
        return std::string(standard ? "not a GIF87a or GIF89a stream" : "not a GIF89a stream") +
               " (its header is " + version + ")";
    }
    return "";
}

std::string whyNotLoaded(const loadedGif& loaded)
{
    if (!loaded.canvasProblem.empty())
        return loaded.canvasProblem;
    const gifReader& r = *loaded.reader;
    if (!r.limitPassed.empty())
        return withLimitOption(r.limitPassed);
    std::string problem = headerProblem(r.header, loaded.fileSize, loaded.rules);
    if (!problem.empty())
        return problem;
    if (loaded.fileSize < 13)
        return "cut short inside the logical screen descriptor";
    uint32_t images = countedImages(r);
    if (images == 0)
        return "no image could be read";
    if (r.switches().readsLikeBrowsers)
        return "the stream could not be read";
    if (r.indexBuffers.size() < images)
        return "the block structure is damaged; nothing was decoded";
    return "the last image did not decode";
}

int loadStatus(const loadedGif& loaded)
{
    // A file cut short by a limit is not loaded, whatever was read before it.
    if (loaded.result == 1 && loaded.canvasProblem.empty() && loaded.reader->limitPassed.empty())
        return 0;
    reportProblem(loaded.path, whyNotLoaded(loaded));
    return 1;
}
