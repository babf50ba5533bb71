// Incremental input: the bytes gathered as they come, their block layout
// walked as they come (so the decoder knows, at the cost of each byte once,
// when another image is complete), and a frameReader on the complete blocks.
// When the caller asks for a frame the reader cannot settle yet and more
// images have come complete, the reader's gif reader walks on over the new
// blocks (its walk taken up where it stopped, so each block is parsed once)
// and the frames are scheduled again; the canvas, and so the frames already
// built, stay. Once the stream has ended the walk ends as a whole parse's
// does, so the last frames are exactly a whole-stream reader's. The block
// walk and the gif reader find each block's end by the same functions
// (gif/gifBlockLayout.h), so the gif reader stops where the walk says the
// complete blocks end; the bytes of the blocks it has taken in are then let
// go of (it copied what it needs), and the decoder holds the blocks still to
// come, not a second copy of the stream: that copy's growth and page faults
// made input in pieces cost twice a whole-buffer decode. Should the gif
// reader still stop elsewhere (out of memory, say) before any byte was let
// go of, the decoder falls back to parsing the bytes again from the start
// each time, into a new gif reader the frame sequence takes over; after,
// it stops as damaged.
#include <new>

#include "frames/frameSchedule.h"
#include "pellandor/readerState.h"
#include "pellandor/streamBytes.h"
#include "pellandor/streamWalk.h"

struct __attribute__((visibility("hidden"))) pellandor::streamDecoder::state {
    rules ruleSet = rules::standard;
    limits bounds;
    streamBytes bytes;       // the stream's bytes from `dropped` on
    std::size_t dropped = 0; // the first bytes, let go of once the gif reader took them in
    streamWalk walk;         // on `bytes`: its positions count from `dropped`
    bool finished = false;
    std::unique_ptr<frameReader> reader; // on the bytes parsed last; null before the first parse
    std::uint32_t imagesParsed = 0;      // complete images when they were parsed last
    bool wholeParsed = false;            // the last parse was of the whole, ended stream
    std::string problem;                 // the decoder's own failure (memory), before any reader
    result status = result::ok;

    bool piecewise = true;            // the gif reader takes the blocks as they come (see walkOn)
    std::uint32_t imagesReleased = 0; // images whose data the piecewise reader gave back

    // The reader's insides, which the decoder, its friend, takes over.
    static frameReader::state* of(const frameReader& reader) { return reader.self.get(); }
    static std::unique_ptr<frameReader> readerOn(std::unique_ptr<frameReader::state> insides)
    {
        return std::unique_ptr<frameReader>(new frameReader(std::move(insides)));
    }
};

namespace pellandor {
namespace {

const std::string noDecoder = "no decoder: moved from, or out of memory";
const std::vector<std::string> noWarnings;

// The classic rules build every frame at load, from the whole stream.
bool classicRules(rules ruleSet) { return !gifSwitchesOf(gifRulesOf(ruleSet)).readsLikeBrowsers; }

// Whether the stream is over: told so, or no GIF, or (read like browsers)
// walked to its end. The classic walk ends otherwise than at the trailer
// (after 128 reads, the failed ones counted, which read on from where each
// failure leaves them), so under the classic rules only the caller says the
// stream is whole.
bool streamEnded(const streamDecoder::state& s)
{
    return s.finished || s.walk.notAGif() || (!classicRules(s.ruleSet) && s.walk.ended());
}

// Whether frame `k` of the last parse is the frame the whole stream has: all
// of them once the whole stream was parsed; before that, with every image a
// frame, each frame of complete images; with images grouped by their delays,
// a frame that ends at an image with a delay (a frame boundary no later image
// can move). Classic frames come from the whole stream only.
bool settled(const frameReader::state& r, bool wholeParsed, std::int32_t k)
{
    if (k >= r.frames)
        return false;
    if (wholeParsed)
        return true;
    if (r.displayer || !r.reader)
        return false;
    if (r.reader->switches().everyImageIsAFrame)
        return true;
    const gifDisplayedFrame& f = r.sequence.frames[std::size_t(k)];
    const std::uint32_t last = f.firstImage + f.imageCount - 1;
    const gifGraphicControl* control =
        last < r.reader->graphicControls.size() ? r.reader->graphicControls.at(last) : nullptr;
    return control && control->delayTime != 0;
}

// The reader's frame sequence on `length` bytes parsed again, its canvas kept.
void reparse(frameReader::state& self, const std::uint8_t* bytes, std::uint32_t length, bool whole)
{
    frameReader::state fresh;
    fresh.ruleSet = self.ruleSet;
    fresh.bounds = self.bounds;
    if (!parseStandard(fresh, bytes, length)) {
        self.fail(fresh.status, fresh.problem);
        self.passedLimit = fresh.passedLimit;
        return;
    }
    self.reader = std::move(fresh.reader);
    self.tally = std::move(fresh.tally);
    gifReader& reader = *self.reader;
    self.width = fresh.width;
    self.height = fresh.height;
    if (!self.sequence.reader) {
        // Nothing was framed yet (the walk in pieces gave up at its first
        // call): the sequence opens on this reading, as a reader's does.
        self.sequence.compositor.canvasPixelLimit = self.bounds.pixelsPerFrame;
        self.sequence.open(reader);
    } else {
        // The kept image is compared with the next one by its indices alone,
        // which stay valid, but a new reader is a new stream: paint it whole.
        self.sequence.compositor.forgetLastImage();
        self.sequence.reader = &reader;
        self.sequence.plays = reader.plays;
        self.sequence.loopExtension = reader.loopExtension;
        scheduleFrames(reader, reader.loopExtension, self.sequence.frames);
    }
    self.plays = reader.plays;
    self.frames = std::int32_t(self.sequence.frameCount());
    // A prefix's own warnings (a missing trailer) are not the stream's; the
    // whole stream's are.
    if (whole)
        self.warnings.insert(self.warnings.end(), reader.warnings.begin(), reader.warnings.end());
    self.readerWarningsSeen = reader.warnings.size();
    framedWithinLimits(self);
}

// What the gif reader has taken in (every complete block, each image's data
// copied into its own memory) let go of: only the blocks still coming stay,
// so the decoder holds what is to come, not the stream again. The tail moves
// to the front of the same block, which keeps its size.
void dropWalked(streamDecoder::state& s, frameReader::state& r, std::uint32_t length)
{
    s.bytes.dropFront(length);
    s.walk.forget(length);
    r.reader->forgetStreamBefore(length);
    s.dropped += length;
}

// The reader's gif reader walked on over the blocks that have come since it
// last walked (a reader made for it, its walk begun, at the first call),
// and its frames scheduled again; the canvas and the frames built stay.
// False when the gif reader's walk did not end where the block walk said the
// complete blocks do: the two read the blocks differently, and the decoder
// parses from the start from then on.
bool walkOn(streamDecoder::state& s, std::uint32_t length, bool whole)
{
    if (!s.reader) {
        auto insides = std::make_unique<frameReader::state>();
        insides->ruleSet = s.ruleSet;
        insides->bounds = s.bounds;
        insides->seekInterval = INT32_MAX; // a decoder does not seek: nothing saved
        prepareStandard(*insides);
        insides->reader->imageDataApart = true; // see releaseDrawn
        // A header or screen the reader refuses: the whole-stream reading says why.
        if (insides->reader->beginStream(s.bytes.data(), length) != 1)
            return false;
        s.reader = streamDecoder::state::readerOn(std::move(insides));
    }
    frameReader::state& r = *streamDecoder::state::of(*s.reader);
    std::uint32_t stopped = 0;
    // Every byte in: a block before `length` may read past it (a graphic
    // control's 8 bytes, when its sub-blocks end sooner).
    const std::int32_t parsed =
        r.reader->continueStream(s.bytes.data(), std::uint32_t(s.bytes.size()), length, whole, stopped);
    if (!whole && stopped != length && r.reader->limitPassed.empty()) {
        if (s.dropped == 0)
            return false;
        // The bytes a parse from the start would need are gone.
        r.fail(result::damaged, "the stream's blocks could not be read as they came");
        return true;
    }
    if (!parsedWithinLimits(r, parsed, s.bytes.data(), length))
        return true;
    if (!whole)
        dropWalked(s, r, length);
    gifReader& reader = *r.reader;
    if (!r.sequence.reader) {
        r.sequence.compositor.canvasPixelLimit = r.bounds.pixelsPerFrame;
        r.sequence.open(reader);
    } else {
        r.sequence.plays = reader.plays;
        r.sequence.loopExtension = reader.loopExtension;
        scheduleFramesOnward(reader, reader.loopExtension, r.sequence.frames);
    }
    // Until the stream has ended the next image may repeat the last one
    // listed, and be painted only where it differs, as in a whole parse.
    r.sequence.compositor.imagesMayFollow = !whole;
    r.frames = std::int32_t(r.sequence.frameCount());
    framedWithinLimits(r);
    return true;
}

// The compressed data of the images of the frame just given, and of those
// before it, given back: a decoder neither rewinds nor seeks, so no image is
// drawn twice (a later image that repeats one compares with the indices the
// canvas keeps, not with its data).
void releaseDrawn(streamDecoder::state& s)
{
    frameReader::state& r = *streamDecoder::state::of(*s.reader);
    // Only the piecewise reader's images have data of their own (not a
    // classic reader's, nor one parsed from the start).
    if (!r.reader || !r.reader->imageDataApart || std::size_t(r.index) >= r.sequence.frames.size())
        return;
    const gifDisplayedFrame& f = r.sequence.frames[std::size_t(r.index)];
    for (; s.imagesReleased < f.firstImage + f.imageCount; ++s.imagesReleased)
        r.reader->releaseImageData(s.imagesReleased);
}

void parseAgain(streamDecoder::state& s, std::size_t length)
{
    if (s.bytes.size() > UINT32_MAX) { // the gif reader's positions are 32-bit
        s.status = result::badArgument;
        s.problem = s.dropped == 0 ? "a stream of 4 GiB or more" : "4 GiB or more of a stream held at once";
        return;
    }
    const bool whole = length == s.bytes.size() && streamEnded(s);
    s.imagesParsed = s.walk.completeImages();
    s.wholeParsed = whole;
    if (s.piecewise && !classicRules(s.ruleSet)) {
        if (walkOn(s, std::uint32_t(length), whole))
            return;
        s.piecewise = false;
    }
    if (!s.reader) {
        s.reader = std::make_unique<frameReader>(s.bytes.data(), length, s.ruleSet, s.bounds);
        if (frameReader::state* r = streamDecoder::state::of(*s.reader))
            r->seekInterval = INT32_MAX; // a decoder does not seek: nothing saved
    } else if (frameReader::state* r = streamDecoder::state::of(*s.reader)) {
        reparse(*r, s.bytes.data(), std::uint32_t(length), whole);
    }
}

} // namespace

streamDecoder::streamDecoder(rules ruleSet) : streamDecoder(ruleSet, limits()) { }

streamDecoder::streamDecoder(rules ruleSet, const limits& bounds)
{
    try {
        self = std::make_unique<state>();
        self->ruleSet = ruleSet;
        self->bounds = bounds;
        self->walk = streamWalk(gifSwitchesOf(gifRulesOf(ruleSet)));
    } catch (...) {
    }
}

streamDecoder::~streamDecoder() = default;
streamDecoder::streamDecoder(streamDecoder&&) noexcept = default;
streamDecoder& streamDecoder::operator=(streamDecoder&&) noexcept = default;

result streamDecoder::append(const std::uint8_t* bytes, std::size_t length)
{
    if (!self)
        return result::outOfMemory;
    if (!bytes && length > 0)
        return result::badArgument;
    if (self->finished || length == 0)
        return result::ok;
    if (!self->bytes.append(bytes, length)) {
        self->status = result::outOfMemory;
        self->problem = "out of memory";
        return result::outOfMemory;
    }
    self->walk.walk(self->bytes.data(), self->bytes.size());
    return result::ok;
}

void streamDecoder::finish()
{
    if (self)
        self->finished = true;
}

result streamDecoder::advance()
{
    if (!self)
        return result::outOfMemory;
    state& s = *self;
    try {
        for (;;) {
            if (s.status != result::ok)
                return s.status;
            if (s.reader) {
                if (!s.reader->problem().empty())
                    return s.reader->status();
                if (settled(*state::of(*s.reader), s.wholeParsed, s.reader->index() + 1)) {
                    if (!s.reader->advance())
                        return s.reader->status();
                    releaseDrawn(s);
                    return result::ok;
                }
            }
            if (streamEnded(s)) {
                if (s.wholeParsed)
                    return result::end;
                parseAgain(s, s.bytes.size());
            } else if (s.walk.completeImages() > s.imagesParsed && !classicRules(s.ruleSet)) {
                parseAgain(s, s.walk.completeEnd());
            } else {
                return result::needMoreData;
            }
        }
    } catch (...) {
        s.status = result::outOfMemory;
        s.problem = problemOfException();
        return s.status;
    }
}

result streamDecoder::next(frame& out)
{
    const result r = advance();
    if (r == result::ok) {
        try {
            copyFrame(*state::of(*self->reader), out);
        } catch (...) {
            return result::outOfMemory;
        }
    }
    return r;
}

std::int32_t streamDecoder::width() const
{
    return !self ? 0 : self->reader ? self->reader->width() : self->walk.screenWidth();
}

std::int32_t streamDecoder::height() const
{
    return !self ? 0 : self->reader ? self->reader->height() : self->walk.screenHeight();
}
std::int32_t streamDecoder::plays() const { return self && self->reader ? self->reader->plays() : 1; }
std::int32_t streamDecoder::frameCount() const { return self && self->reader ? self->reader->frameCount() : 0; }
std::int32_t streamDecoder::index() const { return self && self->reader ? self->reader->index() : -1; }
const std::uint8_t* streamDecoder::canvas() const
{
    return self && self->reader ? self->reader->canvas() : nullptr;
}
rect streamDecoder::changed() const { return self && self->reader ? self->reader->changed() : rect{0, 0, 0, 0}; }
std::int32_t streamDecoder::delayMs() const { return self && self->reader ? self->reader->delayMs() : 0; }

const std::string& streamDecoder::problem() const
{
    if (!self)
        return noDecoder;
    return self->reader && self->status == result::ok ? self->reader->problem() : self->problem;
}

result streamDecoder::status() const
{
    if (!self)
        return result::outOfMemory;
    return self->reader && self->status == result::ok ? self->reader->status() : self->status;
}

limit streamDecoder::passedLimit() const
{
    return self && self->reader ? self->reader->passedLimit() : limit::none;
}

const std::vector<std::string>& streamDecoder::warnings() const
{
    return self && self->reader ? self->reader->warnings() : noWarnings;
}

} // namespace pellandor
