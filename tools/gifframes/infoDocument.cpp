// Writing the info document from its source, one walk for each part that
// needs the images, and the `info --lines` line of one file.
#include "tools/gifframes/infoDocument.h"

#include <algorithm>

#include "frames/frameSchedule.h"
#include "tools/gifframes/commands.h"

namespace {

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

// Whether the stream's images are framed: no canvas, no frames, as
// render, play and the library show it.
bool framed(const streamOutline& o)
{
    return gifSwitchesOf(o.outcome.rules).readsLikeBrowsers && o.outcome.canvasProblem.empty();
}

frameScheduler schedulerOf(const streamOutline& o)
{
    return frameScheduler(gifSwitchesOf(o.outcome.rules), o.outcome.images, o.anyDelay, o.loopExtension);
}

// `each` on every displayed frame in order, from one walk of the images.
void forEachFrame(infoSource& source, const std::function<void(const gifDisplayedFrame&)>& each)
{
    frameScheduler scheduler = schedulerOf(source.outline());
    source.images(false, [&](const summarisedImage& image) {
        gifDisplayedFrame frame;
        if (scheduler.next(delayOf(image), frame))
            each(frame);
    });
}

// The frames' count, one play's length, then per displayed frame its delay
// as the file says, how long it is shown while playing (playbackDelayMs)
// and when it starts, counted from the start of the play.
void writeDisplayedFrames(jsonWriter& json, infoSource& source)
{
    int64_t frameCount = 0;
    int64_t durationMs = 0;
    if (framed(source.outline())) {
        forEachFrame(source, [&](const gifDisplayedFrame& frame) {
            ++frameCount;
            durationMs += playbackDelayMs(frame.delayMs);
        });
    }
    json.field("frameCount", frameCount);
    json.field("durationMs", durationMs);
    json.key("frames");
    json.beginArray();
    int64_t index = 0;
    int64_t startMs = 0;
    if (frameCount > 0) {
        forEachFrame(source, [&](const gifDisplayedFrame& frame) {
            json.beginObject();
            json.field("index", index++);
            json.field("delayMs", int64_t(frame.delayMs));
            json.field("shownMs", int64_t(playbackDelayMs(frame.delayMs)));
            json.field("startMs", startMs);
            json.field("firstImage", int64_t(frame.firstImage));
            json.field("imageCount", int64_t(frame.imageCount));
            json.endObject();
            json.drain();
            startMs += playbackDelayMs(frame.delayMs);
        });
    }
    json.endArray();
}

// The images, each decoded, with the frame it is shown in when there are frames.
void writeImages(jsonWriter& json, infoSource& source)
{
    const bool withFrames = framed(source.outline());
    frameScheduler scheduler = schedulerOf(source.outline());
    json.key("images");
    json.beginArray();
    source.images(true, [&](const summarisedImage& image) {
        const gifImageDescriptor* d = image.descriptor;
        json.beginObject();
        json.field("left", int64_t(d->left));
        json.field("top", int64_t(d->top));
        json.field("width", int64_t(d->width));
        json.field("height", int64_t(d->height));
        json.field("interlaceFlag", int64_t(d->interlaceFlag));
        json.key("localTableEntries");
        if (image.hasLocalTable)
            json.number(int64_t(2) << d->localTableSize);
        else
            json.null();
        json.field("minimumCodeSize", int64_t(image.minimumCodeSize));
        json.key("graphicControl");
        writeGraphicControl(json, image.control);
        json.key("decodeResult");
        numberOrNull(json, image.decodeResult);
        json.key("indexLength");
        numberOrNull(json, image.indexLength);
        if (withFrames) {
            json.field("frame", int64_t(scheduler.framesEnded()));
            gifDisplayedFrame frame;
            scheduler.next(delayOf(image), frame);
        }
        json.endObject();
        json.drain();
    });
    json.endArray();
}

} // namespace

void writeInfo(jsonWriter& json, infoSource& source)
{
    json.beginObject();
    writeInfoMembers(json, source);
    json.endObject();
}

void writeInfoMembers(jsonWriter& json, infoSource& source)
{
    const streamOutline& o = source.outline();
    const gifScreenDescriptor& s = o.screen;
    const bool standard = gifSwitchesOf(o.outcome.rules).readsLikeBrowsers;
    // The header's six bytes when they are text ("GIF89a", "GIF90a"); null
    // for a file too short or not a GIF at all, so no raw bytes reach the
    // document.
    json.key("version");
    const std::string_view header(reinterpret_cast<const char*>(o.outcome.header), 6);
    if (o.outcome.fileSize >= 6 &&
        std::all_of(header.begin(), header.end(), [](char c) { return c > 0x20 && c < 0x7F; }))
        json.string(header);
    else
        json.null();
    json.field("width", int64_t(s.width));
    json.field("height", int64_t(s.height));
    json.field("globalTableFlag", int64_t(s.globalTableFlag));
    json.field("globalTableEntries", int64_t(s.globalTableEntries));
    json.field("backgroundIndex", int64_t(s.backgroundIndex));
    json.field("result", int64_t(o.outcome.result));
    if (standard) {
        json.key("rules");
        json.string(gifRulesName(o.outcome.rules));
        json.field("plays", int64_t(o.plays));
        writeDisplayedFrames(json, source);
    }
    writeImages(json, source);
    if (standard) {
        json.key("warnings");
        json.beginArray();
        source.warnings([&](const std::string& warning) {
            json.string(warning);
            json.drain();
        });
        if (!o.outcome.canvasProblem.empty())
            json.string(o.outcome.canvasProblem);
        json.endArray();
    }
}

loadOutcome writeStreamInfoMembers(jsonWriter& json, const std::string& path, const std::vector<uint8_t>& bytes,
                                   gifRules rules)
{
    if (gifSwitchesOf(rules).readsLikeBrowsers) {
        walkedInfoSource source(path, bytes, rules);
        writeInfoMembers(json, source);
        return source.outline().outcome;
    }
    loadedGif loaded;
    loadGifStream(path, bytes, rules, loaded);
    heldInfoSource source(loaded);
    writeInfoMembers(json, source);
    return source.outline().outcome;
}

bool writeInfoLine(jsonWriter& json, const std::string& path, gifRules rules)
{
    json.compact = true;
    json.beginObject();
    json.key("file");
    json.string(path);
    std::vector<uint8_t> bytes;
    std::string problem;
    bool ok = false;
    if (!readGifFile(path, bytes, problem)) {
        json.field("result", 0);
        json.key("error");
        json.string(problem);
    } else {
        const loadOutcome outcome = writeStreamInfoMembers(json, path, bytes, rules);
        ok = loadStatus(outcome) == 0;
        if (!ok) {
            json.key("error");
            json.string(whyNotLoaded(outcome));
        }
    }
    json.endObject();
    return ok;
}
