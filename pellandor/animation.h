// The component as a library: GIF animations decoded into plain RGBA frames,
// all at once (decodeAnimation, loadAnimation) or one displayed frame at a
// time (frameReader). Needs no window, no thread and no message box; every
// call runs on the caller's thread, and any thread may call, one object per
// thread. Errors are values: `ok` false or `next` false, with the reason as
// a result code (`status`) and as text in the warnings; nothing is thrown.
// <pellandor/pellandor.h> is the same library for C.
//
//     auto a = pellandor::loadAnimation("cat.gif");
//     for (const pellandor::frame& f : a.frames)
//         show(f.rgba.data(), a.width, a.height, f.delayMs);
#ifndef PELLANDOR_ANIMATION_H
#define PELLANDOR_ANIMATION_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <pellandor/pellandor.h>

namespace pellandor {

// How a call ended, the C interface's pellandor_result: ok, end (no frame
// after the last), needMoreData (incremental input), notAGif, truncated (the
// stream ends before its first image is complete), damaged, noImage,
// limitPassed (which one: `limit`), outOfMemory, badArgument, cannotOpen,
// cannotRead. The warnings say more.
enum class result : int {
    ok = PELLANDOR_OK,
    end = PELLANDOR_END,
    needMoreData = PELLANDOR_NEED_MORE_DATA,
    notAGif = PELLANDOR_NOT_A_GIF,
    truncated = PELLANDOR_TRUNCATED,
    damaged = PELLANDOR_DAMAGED,
    noImage = PELLANDOR_NO_IMAGE,
    limitPassed = PELLANDOR_LIMIT_PASSED,
    outOfMemory = PELLANDOR_OUT_OF_MEMORY,
    badArgument = PELLANDOR_BAD_ARGUMENT,
    cannotOpen = PELLANDOR_CANNOT_OPEN,
    cannotRead = PELLANDOR_CANNOT_READ,
};

// Which of the caller's limits stopped a stream (none while none did).
enum class limit : int {
    none = PELLANDOR_LIMIT_NONE,
    pixelsPerFrame = PELLANDOR_LIMIT_PIXELS_PER_FRAME,
    frames = PELLANDOR_LIMIT_FRAMES,
    decodedBytes = PELLANDOR_LIMIT_DECODED_BYTES,
    images = PELLANDOR_LIMIT_IMAGES,
    decodedPixels = PELLANDOR_LIMIT_DECODED_PIXELS,
    heldBytes = PELLANDOR_LIMIT_HELD_BYTES,
    fileBytes = PELLANDOR_LIMIT_FILE_BYTES,
    other = PELLANDOR_LIMIT_OTHER,
};

// "ok", "needMoreData", ...; "pixelsPerFrame", ... (the C names' own texts).
inline const char* nameOf(result r) { return pellandor_result_name(pellandor_result(r)); }
inline const char* nameOf(limit l) { return pellandor_limit_name(pellandor_limit(l)); }

// How a stream is read and framed. standard: as browsers show GIFs (GIF87a
// and GIF89a, the loop count, every image a frame of its own, frames built
// when asked for, transparent where the animation is). classic: the
// handheld's behaviour, byte for byte: GIF89a only, at most 128 images,
// every frame built at load over a white window, opaque; the handheld's
// message boxes become warnings. gif89a: read as standard reads, framed as
// the GIF89a text reads literally: images without a delay are shown together
// with the next image that has one, and a looping stream with no delay at
// all shows each image for 100 ms. docs/behaviour.md lists every difference.
enum class rules { standard, classic, gif89a };

// One displayed frame: width x height x 4 bytes, straight-alpha RGBA, rows
// top to bottom; alpha is 0 or 255 (under classic always 255). delayMs as
// the file gives it (classic: as the handheld holds the frame).
struct frame {
    std::vector<std::uint8_t> rgba;
    std::int32_t delayMs;
};

// A rectangle of a frame, from its top left corner.
struct rect {
    std::int32_t x, y, width, height;
};

// One image of the stream as the file has it: its rectangle on the logical
// screen (as the file gives it, not clipped), its colour indices in the
// order the file stores them (an interlaced image's rows in its four passes)
// and the palette in force for it.
struct image {
    rect area;
    bool interlaced;
    const std::uint8_t* indices; // `length` bytes: at most area.width x area.height
    std::size_t length;          // fewer than the image's pixels when its data falls short
    bool damaged;                // its data was short or broken
    // The local table, else the global one: `paletteEntries` entries of red,
    // green, blue (0 entries: no table, the image draws nothing).
    const std::uint8_t* palette;
    std::int32_t paletteEntries;
    std::int32_t transparentIndex; // -1: none
    std::int32_t disposal;         // 0 to 7, as its graphic control says (0 without one)
    std::int32_t delayMs;          // as its graphic control says
    std::int32_t frame;            // the displayed frame that shows it
};

// A whole animation. ok: the stream was read and every frame built within the
// limits (a damaged image still shows what it has, with a warning, and ok
// stays true under standard rules). plays: how many times the animation
// plays, 0 for ever (classic: always 0, the handheld loops for ever).
// warnings: what was wrong, in the order found; a failed limit names the limit.
// status: result::ok when ok, else why not; passedLimit: the limit that
// stopped it, when status is result::limitPassed.
struct animation {
    bool ok;
    std::int32_t width, height, plays;
    std::vector<frame> frames;
    std::vector<std::string> warnings;
    result status = result::ok;
    limit passedLimit = limit::none;
};

// What a caller lets one stream cost, checked on the reading of the rule set
// in use before the memory is taken, so a hostile file fails as a value
// instead of taking the memory. The defaults admit any ordinary animation and
// keep every call under 1 GiB whatever the input.
struct limits {
    // The logical screen's pixels (a frame is that size) and each image's
    // pixels (an image is decoded whole before it is drawn).
    std::uint64_t pixelsPerFrame = std::uint64_t(1) << 26; // 8192 x 8192
    // Displayed frames of one play.
    std::uint64_t frames = std::uint64_t(1) << 16;
    // The RGBA bytes of every frame of one play (frames x width x height x 4),
    // whether kept (decodeAnimation) or handed out one at a time (frameReader).
    std::uint64_t decodedBytes = std::uint64_t(1) << 31; // 2 GiB
    // Images the stream lists, counted as they are read.
    std::uint64_t images = std::uint64_t(1) << 16;
    // The pixels of all the stream's images together.
    std::uint64_t decodedPixels = std::uint64_t(1) << 32;
    // What one call holds at once: standard, the canvas, its saved copy and
    // the largest image's indices; classic, every image's indices, every
    // frame, the window and its snapshot; decodeAnimation, every frame it
    // returns as well.
    std::uint64_t heldBytes = std::uint64_t(3) << 28; // 768 MiB
    // loadAnimation: the file's bytes (they are held while it is read).
    std::uint64_t fileBytes = std::uint64_t(1) << 29; // 512 MiB
    // The threads one call may decode images on at once: with more than 1,
    // images are decoded ahead of the frames on that many threads besides
    // the caller's (at most two images in flight a thread, counted in
    // heldBytes), and every frame and warning is the same as on one. 1: the
    // caller's thread alone. Any thread a call starts has ended when it
    // returns, or when its frameReader is destroyed.
    std::uint32_t threads = 1;
};

// The bytes are read during the call and not kept.
PELLANDOR_EXPORT animation decodeAnimation(const std::uint8_t* bytes, std::size_t length, rules = rules::standard);
PELLANDOR_EXPORT animation decodeAnimation(const std::uint8_t* bytes, std::size_t length, rules,
                                           const limits& bounds);
// A file by its path on the host's file system: only a regular file is read
// (a folder, fifo, device or socket fails with the reason, without blocking).
PELLANDOR_EXPORT animation loadAnimation(const std::string& path, rules = rules::standard);
PELLANDOR_EXPORT animation loadAnimation(const std::string& path, rules, const limits& bounds);

// Given to a frameReader's constructor by a caller that keeps the bytes,
// unchanged and where they are, until the reader is destroyed.
struct keptBytes { };

// The displayed frames one at a time. Standard: each next() builds the next
// frame on one canvas, so memory is the canvas, one saved rectangle and the
// frame table however many frames there are. Classic: the handheld builds
// every frame at load, so the reader holds them all (at most 128 frames of
// the screen's size) and next() copies them out. The bytes are read by the
// constructor and not kept: they may be freed once it returns, and the
// reader holds a copy of the images' compressed data meanwhile. Over
// keptBytes the reader holds no copy: it decodes each image where it lies in
// the caller's bytes, which must stay until the reader is destroyed.
class PELLANDOR_EXPORT frameReader {
public:
    frameReader(const std::uint8_t* bytes, std::size_t length, rules = rules::standard);
    frameReader(const std::uint8_t* bytes, std::size_t length, rules, const limits& bounds);
    frameReader(keptBytes, const std::uint8_t* bytes, std::size_t length, rules = rules::standard);
    frameReader(keptBytes, const std::uint8_t* bytes, std::size_t length, rules, const limits& bounds);
    ~frameReader();
    // A reader moved from gives no frames and says so in problem().
    frameReader(frameReader&&) noexcept;
    frameReader& operator=(frameReader&&) noexcept;
    frameReader(const frameReader&) = delete;
    frameReader& operator=(const frameReader&) = delete;

    // The next displayed frame into `out` (its buffer reused when it has the
    // size). False after the last frame, or when the stream could not be
    // read or passed a limit: then problem() says why.
    bool next(frame& out);

    // The next displayed frame without a copy: canvas() then holds it,
    // changed() says where it differs from the frame before and delayMs()
    // how long it stays. False as next() is. A player that keeps its own copy
    // of the frame repaints changed() alone.
    bool advance();
    // The frame given last (by next, advance or seek): width x height x 4
    // bytes of straight-alpha RGBA, rows top to bottom. Null before the
    // first frame and after rewind; else one address until the reader's
    // end: each call that moves it (next, advance, seek) puts the frame it
    // gives there.
    const std::uint8_t* canvas() const;
    // Where the frame given last may differ from the frame given before it:
    // every pixel that changed lies inside (the whole frame after rewind, a
    // seek, or for frame 0). Empty when nothing changed.
    rect changed() const;
    std::int32_t delayMs() const;

    // Frame `target` (from 0) on the canvas, as stepping there from frame 0
    // would build it, at the cost of the frames since the nearest start at
    // or before it: the frame the reader is on, a saved canvas, or a key
    // frame, which needs none (its first image covers the whole canvas
    // opaquely and is not put back by disposal 3, or the image before it is
    // disposed of by clearing the whole canvas). From its first seek on, the
    // reader saves the canvas of every seekInterval()-th frame as it passes
    // it (a reader only stepped through saves nothing), so a seek costs at
    // most seekInterval() - 1 frames once the reader has passed the frame,
    // and at first the frames since the furthest one it reached or the
    // nearest key frame; a seek forward to the next frame or back to frame 0
    // costs one frame. Canvases are kept as 16 x 16 tiles: of a saved one
    // the tiles changed since the start before it, and of every start the
    // tiles the frames after it change, copied before they change. Going to
    // a start copies the tiles that differ from the frame on the canvas
    // (where the tiles kept do not link the two, the key frame before it is
    // built again or a whole canvas copied). Once the frames after a start
    // change more than a quarter of the canvas, canvases are saved whole up
    // to the next key frame. All of it is held to 32 MiB. A frame that looks
    // like a key frame in the file but whose first image's data falls short
    // costs one frame more, once. Under
    // classic every frame is built at load: a seek costs a copy. False, the
    // reader where it was, for a frame past the end or a reader that has
    // stopped.
    bool seek(std::int32_t target);
    std::int32_t seekInterval() const;

    // The stream's images themselves, for tools that keep the GIF's colours
    // (a frame may mix images of several palettes). Standard rules only:
    // imageCount() is 0 under classic.
    std::int32_t imageCount() const;
    // Image `number` (from 0) decoded into `out`, valid until the next call
    // on the reader. False for an image past the end or a reader that has
    // stopped.
    bool image(std::int32_t number, struct image& out);

    std::int32_t width() const;
    std::int32_t height() const;
    std::int32_t plays() const;

    // What SDL_image's and GdkPixbuf's animation users have and next() alone
    // would not give: the frame count known before any frame is built (for
    // "frame i of n" and for sizing), the position of the frame just given,
    // a way round again for the next play without parsing again, and why a
    // reader stopped.
    std::int32_t frameCount() const;
    // The frame next() gave last, from 0; -1 before the first and after rewind().
    std::int32_t index() const;
    // Back before the first frame: the next call of next() gives frame 0.
    void rewind();
    // Empty while the reader is sound and at the end of a play; else why it stopped.
    const std::string& problem() const;
    // problem() as a code: result::ok while the reader is sound, and the
    // limit passed when it is result::limitPassed.
    result status() const;
    limit passedLimit() const;
    // The stream's warnings so far (standard: an image's are found when it is
    // first drawn); problem() is the last of them when there is one.
    const std::vector<std::string>& warnings() const;

    struct state;

private:
    friend class streamDecoder;
    // decodeAnimation adds the frames it keeps to what the reader holds.
    friend animation decodeAnimation(const std::uint8_t*, std::size_t, rules, const limits&);
    // Every public constructor's work; `kept`: over keptBytes.
    frameReader(const std::uint8_t* bytes, std::size_t length, rules, const limits& bounds, bool kept);
    // A reader on insides made elsewhere: the decoder's, which parses the
    // stream as it comes.
    explicit frameReader(std::unique_ptr<state> insides);
    std::unique_ptr<state> self;
};

// Incremental input: the stream's bytes taken as they come, each frame given
// as soon as the bytes for it are in, and exactly the frames a frameReader
// on the whole stream gives. The decoder copies the bytes it is given (the
// caller's may go once append returns) and, each time the caller asks for a
// frame that has come complete since, parses the blocks that have come since
// it last did, each block once (the frames already built stay on the canvas
// and are not built again). What it holds of the input: the bytes of the
// blocks not parsed yet (a block still coming, or blocks come since the last
// frame asked for; the bytes of parsed blocks are let go of) and, parsed,
// the compressed data (without its sub-block framing) of each image not
// drawn yet: a decoder neither rewinds nor seeks, so an image's data is let
// go of once its frame has been given. What stays is the images'
// descriptors, tables and controls. Under classic rules every byte is kept
// and the stream parsed whole. The limits are checked on what has come: a stream
// that a reader on the whole of it refuses the decoder refuses too, once the bytes that show it are in, having
// given the frames before them. Under classic rules the handheld builds every frame at load: the frames come once
// the stream has ended.
class PELLANDOR_EXPORT streamDecoder {
public:
    explicit streamDecoder(rules = rules::standard);
    streamDecoder(rules, const limits& bounds);
    ~streamDecoder();
    streamDecoder(streamDecoder&&) noexcept;
    streamDecoder& operator=(streamDecoder&&) noexcept;
    streamDecoder(const streamDecoder&) = delete;
    streamDecoder& operator=(const streamDecoder&) = delete;

    // `length` more bytes of the stream: result::ok, or outOfMemory.
    result append(const std::uint8_t* bytes, std::size_t length);
    // No more bytes will come: the stream ends where its bytes do. Under the
    // standard and gif89a rules a stream whose trailer has come has ended
    // without it; the classic rules, which read blocks otherwise and build
    // every frame from the whole stream, give their frames once it is called.
    void finish();
    // The next frame into `out` (as frameReader::next): result::ok;
    // needMoreData while its bytes are not all in; end once the stream has
    // ended and its last frame was given; else why the decoder stopped.
    result next(frame& out);
    // The same without a copy: canvas(), changed() and delayMs() then hold it.
    result advance();

    // What is known so far: 0 before the screen descriptor has come.
    std::int32_t width() const;
    std::int32_t height() const;
    std::int32_t plays() const;
    // Frames known so far (all of them once the stream has ended).
    std::int32_t frameCount() const;
    // The frame given last, as frameReader's are.
    std::int32_t index() const;
    const std::uint8_t* canvas() const;
    rect changed() const;
    std::int32_t delayMs() const;
    // Empty while the decoder is sound; else why it stopped, and as codes.
    const std::string& problem() const;
    result status() const;
    limit passedLimit() const;
    const std::vector<std::string>& warnings() const;

    struct state;

private:
    std::unique_ptr<state> self;
};

} // namespace pellandor

#endif // PELLANDOR_ANIMATION_H
