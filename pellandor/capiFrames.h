// What the C interface's reader and decoder share: a frame handed out from
// the canvas of the C++ object behind them, in the caller's pixel format,
// converting or copying only the rectangle the frame changed.
#pragma once

#include <cstdint>
#include <vector>

#include "pellandor/animation.h"

namespace pellandor {

// The frame on a C++ reader's or decoder's canvas.
struct canvasView {
    const std::uint8_t* rgba; // width x height straight RGBA
    std::int32_t width, height;
    rect changed;
    std::int32_t index, delayMs;
};

template <class source>
canvasView viewOf(const source& s)
{
    return {s.canvas(), s.width(), s.height(), s.changed(), s.index(), s.delayMs()};
}

// The frame as the caller sees it: RGBA straight from the canvas; another
// format from `converted`, a copy of the canvas in it brought up to date
// over the changed rectangle (which holds the frame before elsewhere).
void giveFrame(const canvasView& view, pellandor_format format, std::vector<std::uint8_t>& converted,
               pellandor_frame* frame);
// The changed rectangle painted into the caller's pixels, in the format.
void paintFrame(const canvasView& view, pellandor_format format, std::uint8_t* pixels, std::size_t stride,
                pellandor_frame* frame);

} // namespace pellandor
