// The C interface's incremental decoder: a streamDecoder and the frame it
// hands out in the caller's format. No exception leaves a call.
#include <new>

#include "pellandor/capiFrames.h"
#include "pellandor/capiOptions.h"

// Wraps a streamDecoder in plain C calls for a stream that arrives in pieces. The caller appends
// bytes, asks for frames with either of the next calls, and calls finish when no more bytes will
// come. Both next calls run through stepped, which advances the decoder and then hands out its
// canvas, by pointer or painted into the caller's rows. A null handle is answered with an error or
// an empty value, not followed.
struct pellandor_decoder {
    explicit pellandor_decoder(const pellandor_options& options)
        : decoder(pellandor::rulesOf(options), pellandor::limitsOf(options)), format(options.format)
    {
    }
    pellandor::streamDecoder decoder;
    pellandor_format format;
    std::vector<std::uint8_t> converted; // the canvas in `format`, when it is not RGBA
};

namespace {

// With a null `into` the frame goes out by pointer and `stride` is unused. In the BGRA format that
// pointer leads into `converted`, which a later frame overwrites and close frees.
pellandor_result stepped(pellandor_decoder* d, pellandor_frame* frame, std::uint8_t* into, std::size_t stride)
{
    // The cast carries the value over by number, so both enums must number their results alike.
    // Anything but OK returns before `frame` is written.
    const pellandor_result r = pellandor_result(d->decoder.advance());
    if (r != PELLANDOR_OK)
        return r;
    // The size is known once a frame is: the stride is checked then.
    if (into && stride < std::size_t(d->decoder.width()) * 4)
        return PELLANDOR_BAD_ARGUMENT;
    const pellandor::canvasView view = pellandor::viewOf(d->decoder);
    if (into)
        pellandor::paintFrame(view, d->format, into, stride, frame);
    else
        pellandor::giveFrame(view, d->format, d->converted, frame);
    return PELLANDOR_OK;
}

} // namespace

extern "C" {

pellandor_decoder* pellandor_decoder_new(const pellandor_options* options)
{
    try {
        // The nothrow covers only the allocation; an exception from the constructor still needs
        // the try. Either failure gives null.
        return new (std::nothrow) pellandor_decoder(pellandor::optionsOrDefaults(options));
    } catch (...) {
        return nullptr;
    }
}

void pellandor_decoder_close(pellandor_decoder* decoder) { delete decoder; }

pellandor_result pellandor_decoder_append(pellandor_decoder* d, const uint8_t* bytes, size_t length)
{
    if (!d)
        return PELLANDOR_BAD_ARGUMENT;
    try {
        return pellandor_result(d->decoder.append(bytes, length));
    } catch (...) {
        return PELLANDOR_OUT_OF_MEMORY;
    }
}

pellandor_result pellandor_decoder_finish(pellandor_decoder* d)
{
    if (!d)
        return PELLANDOR_BAD_ARGUMENT;
    d->decoder.finish();
    return PELLANDOR_OK;
}

pellandor_result pellandor_decoder_next(pellandor_decoder* d, pellandor_frame* frame)
{
    if (!d || !frame)
        return PELLANDOR_BAD_ARGUMENT;
    try {
        return stepped(d, frame, nullptr, 0);
    } catch (...) {
        return PELLANDOR_OUT_OF_MEMORY;
    }
}

// Only the changed rectangle is painted, at its place in the whole canvas. The caller therefore
// needs room for the full height and passes the same buffer each time to keep the picture
// complete.
pellandor_result pellandor_decoder_next_into(pellandor_decoder* d, uint8_t* pixels, size_t stride,
                                             pellandor_frame* frame)
{
    if (!d || !frame || !pixels)
        return PELLANDOR_BAD_ARGUMENT;
    try {
        return stepped(d, frame, pixels, stride);
    } catch (...) {
        return PELLANDOR_OUT_OF_MEMORY;
    }
}

pellandor_result pellandor_decoder_info(const pellandor_decoder* d, pellandor_info* info)
{
    if (!d || !info)
        return PELLANDOR_BAD_ARGUMENT;
    info->width = d->decoder.width();
    info->height = d->decoder.height();
    info->frame_count = d->decoder.frameCount();
    info->plays = d->decoder.plays();
    info->seek_interval = 0;
    info->image_count = 0;
    // The fields are filled in either way. Width 0 with no frames answers NEED_MORE_DATA; a width
    // of 10 is enough for OK, even before the first frame.
    return info->width > 0 || d->decoder.frameCount() > 0 ? PELLANDOR_OK : PELLANDOR_NEED_MORE_DATA;
}

pellandor_limit pellandor_decoder_limit(const pellandor_decoder* d)
{
    return d ? pellandor_limit(d->decoder.passedLimit()) : PELLANDOR_LIMIT_NONE;
}

const char* pellandor_decoder_problem(const pellandor_decoder* d)
{
    return d ? d->decoder.problem().c_str() : "no decoder";
}

pellandor_result pellandor_decoder_status(const pellandor_decoder* d)
{
    return d ? pellandor_result(d->decoder.status()) : PELLANDOR_BAD_ARGUMENT;
}

size_t pellandor_decoder_warning_count(const pellandor_decoder* d) { return d ? d->decoder.warnings().size() : 0; }

const char* pellandor_decoder_warning(const pellandor_decoder* d, size_t index)
{
    if (!d || index >= d->decoder.warnings().size())
        return nullptr;
    return d->decoder.warnings()[index].c_str();
}

} // extern "C"
