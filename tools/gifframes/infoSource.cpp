// The info document's two sources: a model held whole, and a stream walked
// again for each part of the document with parseStreamListing, which keeps
// one batch of images at a time.
#include "tools/gifframes/infoSource.h"

#include <cstring>

#include "frames/standardCompositor.h"
#include "tools/gifframes/commands.h"
#include "tools/gifframes/limitOptions.h"

namespace {

// Image `image` of the reader's lists as the document describes it.
summarisedImage summariseListed(const gifReader& r, uint32_t image)
{
    // The lists are read at the place heldIndex gives, while s.index keeps the image's number as
    // the caller counts it.
    const uint32_t at = r.heldIndex(image);
    summarisedImage s;
    s.index = image;
    s.descriptor = r.imageDescriptors.at(at);
    // The flag alone is not enough: the list of local tables may be shorter than the images or
    // hold a null entry, and either counts as no table. Graphic controls get the same length check
    // below.
    s.hasLocalTable = s.descriptor->localTableFlag && at < r.localColorTables.size() && r.localColorTables.at(at);
    s.minimumCodeSize = *r.minimumCodeSizes.at(at);
    s.control = at < r.graphicControls.size() ? r.graphicControls.at(at) : nullptr;
    return s;
}

// The parts of the outline a reader has once its parse ended.
void outlineFrom(const gifReader& r, streamOutline& o)
{
    std::memcpy(o.outcome.header, r.header, sizeof o.outcome.header);
    o.outcome.limitPassed = r.limitPassed;
    o.screen = r.screenDescriptor;
    o.plays = r.plays;
    o.loopExtension = r.loopExtension;
}

} // namespace

uint32_t delayOf(const summarisedImage& image) { return image.control ? image.control->delayTime : 0; }

heldInfoSource::heldInfoSource(const loadedGif& loaded) : loaded(loaded)
{
    outlined.outcome = outcomeOf(loaded);
    outlineFrom(*loaded.reader, outlined);
    // Needs the reader's outline first only in part, but must run before the source is used: the
    // frame scheduler takes anyDelay before it sees its first image.
    images(false, [&](const summarisedImage& image) { outlined.anyDelay |= delayOf(image) != 0; });
}

void heldInfoSource::images(bool decoded, const std::function<void(const summarisedImage&)>& each)
{
    const gifReader& r = *loaded.reader;
    const uint32_t images = countedImages(r);
    for (uint32_t i = 0; i < images; ++i) {
        summarisedImage s = summariseListed(r, i);
        // Past the last decode result both fields stay empty, which the document writes as null.
        if (decoded && i < loaded.decodeResults.size()) {
            s.decodeResult = loaded.decodeResults[i];
            s.indexLength = loaded.indexLengths[i];
        }
        each(s);
    }
}

void heldInfoSource::warnings(const std::function<void(const std::string&)>& each)
{
    for (const std::string& warning : loaded.reader->warnings)
        each(warning);
}

void walkedInfoSource::keptWarnings::keep(const std::string& text)
{
    // A few hundred kilobytes of warnings are held; past that they are found again.
    constexpr size_t mostBytes = size_t(256) << 10;
    // Once the bound is passed nothing more is kept, since a list with a gap could not stand in
    // for a fresh walk.
    if (!whole)
        return;
    bytes += text.size();
    // 256 << 10 is 262144 bytes: warnings adding up to exactly that are kept, and one byte more
    // drops them all.
    if (bytes > mostBytes) {
        whole = false;
        texts = {};
        return;
    }
    texts.push_back(text);
}

walkedInfoSource::walkedInfoSource(const std::string& path, const std::vector<uint8_t>& bytes, gifRules rules)
    : path(path), bytes(bytes), rules(rules)
{
    loadOutcome& outcome = outlined.outcome;
    outcome.path = path;
    outcome.fileSize = bytes.size();
    outcome.rules = rules;
    // The reader lives only inside walk, so all the outline needs is copied out in these
    // callbacks; images are counted one by one as they are listed.
    walk(
        [&](gifReader& r, uint32_t image) {
            ++outcome.images;
            outlined.anyDelay |= delayOf(summariseListed(r, image)) != 0;
        },
        [&](const std::string& warning) {
            reportWarning(path, warning);
            walkWarnings.keep(warning);
        },
        [&](const gifReader& r, int32_t result) {
            outcome.result = result;
            outlineFrom(r, outlined);
            if (result == 1)
                outcome.canvasProblem = gifCanvasLimitProblem(r, gifDefaultCanvasPixelLimit);
        });
}

void walkedInfoSource::walk(const std::function<void(gifReader&, uint32_t)>& listed,
                            const std::function<void(const std::string&)>& warned,
                            const std::function<void(const gifReader&, int32_t)>& ended)
{
    // Each walk starts with a new reader under the same rules and limits, so nothing carries over
    // from an earlier one.
    gifReader r(initialDecodeCapacity);
    r.rules = rules;
    r.limits = commandLimits();
    // The walk's warnings found so far, handed on before each image is.
    auto handOn = [&] {
        for (const std::string& warning : r.warnings)
            warned(warning);
        r.warnings.clear();
    };
    const int32_t result = r.parseStreamListing(bytes.data(), uint32_t(bytes.size()), [&](uint32_t image) {
        // Warnings go first, so the reader's list is empty when `listed` runs and whatever a
        // decode adds there belongs to that image.
        handOn();
        listed(r, image);
    });
    // Takes the warnings found after the last image, or all of them when no image was listed.
    handOn();
    if (ended)
        ended(r, result);
}

void walkedInfoSource::decodingWalk(const std::function<void(const summarisedImage&)>& each,
                                    const std::function<void(const std::string&)>& warned)
{
    // Read before the walk and set only after it, so the whole first walk reports and later ones
    // repeat nothing on standard error.
    const bool report = !decodingReported;
    walk(
        [&](gifReader& r, uint32_t image) {
            summarisedImage s = summariseListed(r, image);
            const gifDecodedImage decoded = r.decodeImage(image);
            s.decodeResult = decoded.result;
            s.indexLength = decoded.length;
            // The walk's own warnings were handed on before the image: these are its decoding's.
            for (const std::string& warning : r.warnings) {
                if (report) {
                    reportWarning(path, warning);
                    decodingWarnings.keep(warning);
                }
                if (warned)
                    warned(warning);
            }
            // Emptied here so that the next hand-on does not take these for the walk's own
            // warnings.
            r.warnings.clear();
            if (each)
                each(s);
        },
        [](const std::string&) {});
    decodingReported = true;
}

void walkedInfoSource::images(bool decoded, const std::function<void(const summarisedImage&)>& each)
{
    if (decoded) {
        decodingWalk(each, nullptr);
        return;
    }
    walk([&](gifReader& r, uint32_t image) { each(summariseListed(r, image)); }, [](const std::string&) {});
}

void walkedInfoSource::warnings(const std::function<void(const std::string&)>& each)
{
    if (walkWarnings.whole) {
        for (const std::string& warning : walkWarnings.texts)
            each(warning);
    } else {
        walk([](gifReader&, uint32_t) {}, each);
    }
    // Before any decoding walk the kept list is empty yet still marked whole, so decodingReported
    // must be tested too; otherwise the decoding's warnings would be missed. The walk below then
    // finds them, and reports them if it is the first.
    if (decodingReported && decodingWarnings.whole) {
        for (const std::string& warning : decodingWarnings.texts)
            each(warning);
    } else {
        decodingWalk(nullptr, each);
    }
}
