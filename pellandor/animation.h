// The component as a library: GIF animations decoded into plain RGBA frames,
// all at once (decodeAnimation, loadAnimation) or one displayed frame at a
// time (frameReader). Needs no window, no thread and no message box; every
// call runs on the caller's thread, and any thread may call, one object per
// thread. Errors are values: `ok` false or `next` false, with the reason in
// the warnings; nothing is thrown.
//
//     auto a = pellandor::loadAnimation("cat.gif");
//     for (const pellandor::frame& f : a.frames)
//         show(f.rgba.data(), a.width, a.height, f.delayMs);
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pellandor {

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

// A whole animation. ok: the stream was read and every frame built within the
// limits (a damaged image still shows what it has, with a warning, and ok
// stays true under standard rules). plays: how many times the animation
// plays, 0 for ever (classic: always 0, the handheld loops for ever).
// warnings: what was wrong, in the order found; a failed limit names the limit.
struct animation {
    bool ok;
    std::int32_t width, height, plays;
    std::vector<frame> frames;
    std::vector<std::string> warnings;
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
};

// The bytes are read during the call and not kept.
animation decodeAnimation(const std::uint8_t* bytes, std::size_t length, rules = rules::standard);
animation decodeAnimation(const std::uint8_t* bytes, std::size_t length, rules, const limits& bounds);
// A file by its path on the host's file system: only a regular file is read
// (a folder, fifo, device or socket fails with the reason, without blocking).
animation loadAnimation(const std::string& path, rules = rules::standard);
animation loadAnimation(const std::string& path, rules, const limits& bounds);

// The displayed frames one at a time. Standard: each next() builds the next
// frame on one canvas, so memory is the canvas, one saved rectangle and the
// frame table however many frames there are. Classic: the handheld builds
// every frame at load, so the reader holds them all (at most 128 frames of
// the screen's size) and next() copies them out. The bytes are read by the
// constructor and not kept: they may be freed once it returns.
class frameReader {
public:
    frameReader(const std::uint8_t* bytes, std::size_t length, rules = rules::standard);
    frameReader(const std::uint8_t* bytes, std::size_t length, rules, const limits& bounds);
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
    // The stream's warnings so far (standard: an image's are found when it is
    // first drawn); problem() is the last of them when there is one.
    const std::vector<std::string>& warnings() const;

    struct state;

private:
    // decodeAnimation adds the frames it keeps to what the reader holds.
    friend animation decodeAnimation(const std::uint8_t*, std::size_t, rules, const limits&);
    std::unique_ptr<state> self;
};

} // namespace pellandor
