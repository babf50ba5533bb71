// Fuzz target: a GIF stream through the C interface. Byte 0 chooses the rule
// set (bit 0: classic), the format (bit 1: premultiplied BGRA) and the size
// of the pieces the incremental decoder is fed (bits 2-4: 1, 2, 7, 64, 255,
// 4096 bytes, or all at once); the rest is the stream. The reader steps
// through every frame, each also painted from its changed rectangle into a
// buffer of the target's own, then seeks back to frames in a scrambled order,
// and decodes every image; the decoder, fed in pieces, must end as the
// reader does and, for a stream the reader reads to its end, give the same
// frames. Checked: equal frames everywhere, changed
// rectangles inside the frame, every result a named code.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pellandor/pellandor.h"

namespace {

void fail(const std::string& problem)
{
    std::fprintf(stderr, "capi: %s\n", problem.c_str());
    std::abort();
}

void check(bool sound, const char* what)
{
    if (!sound)
        fail(what);
}

void checkNamed(pellandor_result r)
{
    check(std::strcmp(pellandor_result_name(r), "unknown") != 0, "an unnamed result");
}

// What a fuzzed stream may cost, so that each input stays quick.
pellandor_options smallOptions(std::uint8_t choice)
{
    pellandor_options options;
    pellandor_options_init(&options);
    options.rules = choice & 1 ? PELLANDOR_RULES_CLASSIC : PELLANDOR_RULES_STANDARD;
    options.format = choice & 2 ? PELLANDOR_FORMAT_BGRA_PREMULTIPLIED : PELLANDOR_FORMAT_RGBA;
    options.limits.pixels_per_frame = std::uint64_t(1) << 18;
    options.limits.frames = 512;
    options.limits.decoded_bytes = std::uint64_t(64) << 20;
    return options;
}

std::size_t pieceSize(std::uint8_t choice)
{
    static const std::size_t sizes[] = {1, 2, 7, 64, 255, 4096, SIZE_MAX, SIZE_MAX};
    return sizes[(choice >> 2) & 7];
}

bool insideFrame(const pellandor_rect& r, const pellandor_info& info)
{
    return r.x >= 0 && r.y >= 0 && r.width >= 0 && r.height >= 0 && r.x + r.width <= info.width &&
           r.y + r.height <= info.height;
}

using frameList = std::vector<std::vector<std::uint8_t>>;

// Every frame by stepping, checked against its painted copy; then seeks.
frameList readerFrames(const std::uint8_t* bytes, std::size_t length, const pellandor_options& options,
                       pellandor_result& last)
{
    pellandor_reader* reader = nullptr;
    const pellandor_result opened = pellandor_reader_open_bytes(bytes, length, &options, &reader);
    checkNamed(opened);
    check(reader != nullptr, "no reader");
    pellandor_info info{};
    pellandor_reader_info(reader, &info);
    frameList frames;
    // A reader that failed to open says the screen it read, which may be
    // far past the limits: a frame's buffer only for one that opened.
    const std::size_t frameBytes =
        opened == PELLANDOR_OK ? std::size_t(info.width) * std::size_t(info.height) * 4 : 0;
    // At least one byte, so that a frame of no pixels still has a buffer to
    // be painted into (a null one is refused).
    std::vector<std::uint8_t> painted(std::max<std::size_t>(frameBytes, 1));
    pellandor_reader* painter = nullptr;
    pellandor_reader_open_bytes(bytes, length, &options, &painter);
    pellandor_frame frame, paintedFrame;
    pellandor_result r;
    while ((r = pellandor_reader_next(reader, &frame)) == PELLANDOR_OK) {
        check(insideFrame(frame.changed, info), "a changed rectangle outside the frame");
        check(pellandor_reader_next_into(painter, painted.data(), std::size_t(info.width) * 4, &paintedFrame) ==
                  PELLANDOR_OK,
              "the painting reader stopped");
        frames.emplace_back(frame.pixels, frame.pixels + frameBytes);
        check(std::equal(frames.back().begin(), frames.back().end(), painted.begin()),
              "a frame painted from its changes differs");
    }
    checkNamed(r);
    last = r;
    check(opened != PELLANDOR_OK || r == PELLANDOR_END || frames.size() < std::size_t(info.frame_count),
          "a reader stopped early without a reason");
    for (std::size_t k = 0; r == PELLANDOR_END && k < frames.size(); ++k) {
        const auto target = std::int32_t((k * 7 + frames.size() / 2) % frames.size());
        check(pellandor_reader_seek(reader, target, &frame) == PELLANDOR_OK, "a seek failed");
        check(frameBytes == 0 || std::memcmp(frame.pixels, frames[std::size_t(target)].data(), frameBytes) == 0,
              "a frame by seeking differs");
    }
    for (std::int32_t i = 0; i < info.image_count; ++i) {
        pellandor_image image;
        if (pellandor_reader_image(reader, i, &image) == PELLANDOR_OK)
            check(image.length <= std::size_t(image.rect.width) * std::size_t(image.rect.height),
                  "an image longer than its rectangle");
    }
    pellandor_reader_close(painter);
    pellandor_reader_close(reader);
    return frames;
}

frameList decoderFrames(const std::uint8_t* bytes, std::size_t length, const pellandor_options& options,
                        std::size_t piece, pellandor_result& last)
{
    pellandor_decoder* decoder = pellandor_decoder_new(&options);
    check(decoder != nullptr, "no decoder");
    frameList frames;
    std::size_t at = 0;
    pellandor_frame frame;
    for (;;) {
        const pellandor_result r = pellandor_decoder_next(decoder, &frame);
        checkNamed(r);
        if (r == PELLANDOR_OK) {
            pellandor_info info;
            pellandor_decoder_info(decoder, &info);
            frames.emplace_back(frame.pixels,
                                frame.pixels + std::size_t(info.width) * std::size_t(info.height) * 4);
        } else if (r == PELLANDOR_NEED_MORE_DATA && at < length) {
            const std::size_t n = std::min(piece, length - at);
            check(pellandor_decoder_append(decoder, bytes + at, n) == PELLANDOR_OK, "append failed");
            at += n;
        } else if (r == PELLANDOR_NEED_MORE_DATA) {
            pellandor_decoder_finish(decoder);
        } else {
            last = r;
            break;
        }
    }
    pellandor_decoder_close(decoder);
    return frames;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const pellandor_options options = smallOptions(data[0]);
    pellandor_result wholeEnd = PELLANDOR_OK, piecesEnd = PELLANDOR_OK;
    const frameList whole = readerFrames(data + 1, size - 1, options, wholeEnd);
    const frameList pieces = decoderFrames(data + 1, size - 1, options, pieceSize(data[0]), piecesEnd);
    // A stream the reader reads to its end the decoder gives whole. One the
    // reader refuses the decoder refuses too, for the same kind of reason,
    // once it has the bytes that show it: the frames before those it gives
    // (a limit is checked on what has come), which is why they go unchecked.
    check(piecesEnd == wholeEnd, "the decoder ends otherwise than the reader");
    if (wholeEnd == PELLANDOR_END) {
        check(pieces.size() == whole.size(), "the decoder gives another number of frames");
        for (std::size_t f = 0; f < pieces.size(); ++f)
            check(pieces[f] == whole[f], "a frame from pieces differs");
    }
    return 0;
}
