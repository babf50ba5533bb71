// Frames in the caller's format: rows of the changed rectangle copied, or
// converted to premultiplied BGRA, from the straight RGBA canvas.
#include "pellandor/capiFrames.h"

#include <cstring>

namespace pellandor {
namespace {

// `pixels` pixels of a row from RGBA into the format.
void convertRow(const std::uint8_t* rgba, std::uint8_t* out, std::size_t pixels, pellandor_format format)
{
    if (format != PELLANDOR_FORMAT_BGRA_PREMULTIPLIED) {
        std::memcpy(out, rgba, pixels * 4);
        return;
    }
    for (std::size_t p = 0; p < pixels; ++p, rgba += 4, out += 4) {
        const unsigned alpha = rgba[3];
        // Rounded to nearest: x * a / 255.
        out[0] = std::uint8_t((rgba[2] * alpha + 127) / 255);
        out[1] = std::uint8_t((rgba[1] * alpha + 127) / 255);
        out[2] = std::uint8_t((rgba[0] * alpha + 127) / 255);
        out[3] = std::uint8_t(alpha);
    }
}

void paintRect(const canvasView& view, pellandor_format format, std::uint8_t* pixels, std::size_t stride)
{
    const rect& r = view.changed;
    const std::size_t canvasStride = std::size_t(view.width) * 4;
    for (std::int32_t y = r.y; y < r.y + r.height; ++y)
        convertRow(view.rgba + std::size_t(y) * canvasStride + std::size_t(r.x) * 4,
                   pixels + std::size_t(y) * stride + std::size_t(r.x) * 4, std::size_t(r.width), format);
}

void describeFrame(const canvasView& view, pellandor_frame* frame)
{
    frame->index = view.index;
    frame->delay_ms = view.delayMs;
    frame->changed = {view.changed.x, view.changed.y, view.changed.width, view.changed.height};
}

} // namespace

void giveFrame(const canvasView& view, pellandor_format format, std::vector<std::uint8_t>& converted,
               pellandor_frame* frame)
{
    describeFrame(view, frame);
    frame->stride = std::size_t(view.width) * 4;
    if (format == PELLANDOR_FORMAT_RGBA) {
        frame->pixels = view.rgba;
        return;
    }
    const std::size_t bytes = std::size_t(view.width) * std::size_t(view.height) * 4;
    canvasView whole = view;
    if (converted.size() != bytes) {
        converted.resize(bytes); // first frame: changed is the whole frame anyway
        whole.changed = {0, 0, view.width, view.height};
    }
    paintRect(whole, format, converted.data(), frame->stride);
    frame->pixels = converted.data();
}

void paintFrame(const canvasView& view, pellandor_format format, std::uint8_t* pixels, std::size_t stride,
                pellandor_frame* frame)
{
    describeFrame(view, frame);
    paintRect(view, format, pixels, stride);
    frame->pixels = pixels;
    frame->stride = stride;
}

} // namespace pellandor
