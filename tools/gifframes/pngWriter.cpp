// gifframes' PNG output (see pngWriter.h): a frame's pixels turned into the
// rows of an indexed or direct-colour image for pngEncoder.
#include "tools/gifframes/pngWriter.h"

#include <cstring>

#include "frames/rgbaPixel.h"
#include "tools/gifframes/framePam.h"

namespace {

// A pixel value's red, green, blue and alpha, whichever layout it is in.
void pixelBytes(uint32_t value, framePixelLayout layout, uint8_t bytes[4])
{
    if (layout == framePixelLayout::rgba) {
        rgbaBytes(value, bytes);
        return;
    }
    bytes[0] = uint8_t(value >> 16);
    bytes[1] = uint8_t(value >> 8);
    bytes[2] = uint8_t(value);
    bytes[3] = 255;
}

// The fewest bits an index that PNG allows for `count` entries: a frame of
// few colours deflates from a half, a quarter or an eighth of the bytes.
uint8_t indexBits(size_t count) { return count <= 2 ? 1 : count <= 4 ? 2 : count <= 16 ? 4 : 8; }

// `width` collected indices as one row of `depth`-bit entries, through
// `remap` unless it is null, packed from the high bits.
void packIndices(const uint8_t* from, size_t width, uint8_t depth, const uint8_t* remap, uint8_t* row)
{
    if (depth == 8) {
        if (!remap)
            std::memcpy(row, from, width);
        else
            for (size_t x = 0; x < width; ++x)
                row[x] = remap[from[x]];
        return;
    }
    const unsigned perByte = 8u / depth;
    for (size_t x = 0; x < width; ++row) {
        unsigned byte = 0;
        for (unsigned k = 0; k < perByte; ++k, ++x) {
            byte <<= depth;
            if (x < width)
                byte |= remap ? remap[from[x]] : from[x];
        }
        *row = uint8_t(byte);
    }
}

// The indexed form of a frame whose colours `palette` has collected. The
// entries that are not opaque go first, so tRNS lists only them; `remap`
// takes a collected index to its entry.
pngLayout indexedLayout(const framePixels& frame, const framePalette& palette, uint8_t remap[256])
{
    const size_t count = palette.colours.size();
    pngLayout layout{frame.width, frame.height, pngColourType::indexed, indexBits(count), {}, {}};
    layout.palette.resize(3 * count);
    size_t next = 0;
    for (int pass = 0; pass < 2; ++pass) // the translucent entries, then the opaque ones
        for (size_t i = 0; i < count; ++i) {
            uint8_t bytes[4];
            pixelBytes(palette.colours[i], frame.layout, bytes);
            if ((bytes[3] != 255) != (pass == 0))
                continue;
            remap[i] = uint8_t(next);
            std::memcpy(&layout.palette[3 * next], bytes, 3);
            if (pass == 0)
                layout.alphas.push_back(bytes[3]);
            ++next;
        }
    // An RGBA frame keeps its alpha channel, even when every pixel is
    // opaque: one entry that says so.
    if (frame.layout == framePixelLayout::rgba && layout.alphas.empty())
        layout.alphas.push_back(255);
    return layout;
}

bool identity(const uint8_t remap[256], size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (remap[i] != i)
            return false;
    return true;
}

bool badFrame(const framePixels& frame)
{
    return !frame.pixels || frame.width <= 0 || frame.height <= 0 || frame.pitch < size_t(frame.width);
}

} // namespace

framePngEncoder::framePngEncoder(const pngSettings& chosen) : settings(chosen), encoder(chosen.level) { }

bool framePngEncoder::encode(const framePixels& frame, std::vector<uint8_t>& png, std::string& error)
{
    if (settings.pam)
        return encodeFramePam(frame, png, error);
    if (badFrame(frame)) {
        png.clear();
        error = "no pixels to write";
        return false;
    }
    if (!settings.direct && palette.collect(frame.pixels, frame.width, frame.height, frame.pitch)) {
        uint8_t remap[256];
        const pngLayout layout = indexedLayout(frame, palette, remap);
        const uint8_t* indices = palette.indices.data();
        const size_t width = size_t(frame.width);
        const uint8_t* through = identity(remap, palette.colours.size()) ? nullptr : remap;
        return encoder.encode(
            layout,
            [&](int32_t y, uint8_t* row) {
                packIndices(indices + size_t(y) * width, width, layout.bitDepth, through, row);
            },
            png, error);
    }
    if (frame.layout == framePixelLayout::rgba) {
        // The canvas pixel's bytes are an RGBA row as they stand.
        return encoder.encode(
            {frame.width, frame.height, pngColourType::rgba, 8, {}, {}},
            [&](int32_t y, uint8_t* row) {
                std::memcpy(row, frame.pixels + size_t(y) * frame.pitch, size_t(frame.width) * 4);
            },
            png, error);
    }
    return encoder.encode(
        {frame.width, frame.height, pngColourType::rgb, 8, {}, {}},
        [&](int32_t y, uint8_t* row) {
            const uint32_t* from = frame.pixels + size_t(y) * frame.pitch;
            for (int32_t x = 0; x < frame.width; ++x, row += 3) {
                row[0] = uint8_t(from[x] >> 16);
                row[1] = uint8_t(from[x] >> 8);
                row[2] = uint8_t(from[x]);
            }
        },
        png, error);
}

bool encodeFramePng(const framePixels& frame, const pngSettings& settings, std::vector<uint8_t>& png,
                    std::string& error)
{
    framePngEncoder encoder(settings);
    return encoder.encode(frame, png, error);
}

bool encodeRgbPng(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch, std::vector<uint8_t>& png,
                  std::string& error)
{
    pngSettings direct;
    direct.direct = true;
    return encodeFramePng({pixels, width, height, size_t(pitch < 0 ? 0 : pitch), framePixelLayout::xrgb}, direct,
                          png, error);
}

bool encodeBytePng(const uint8_t* bytes, int32_t width, int32_t height, int32_t channels, size_t rowBytes,
                   std::vector<uint8_t>& png, std::string& error)
{
    if (!bytes || width <= 0 || height <= 0 || (channels != 3 && channels != 4) ||
        rowBytes < size_t(width) * size_t(channels)) {
        png.clear();
        error = "no pixels to write";
        return false;
    }
    pngEncoder encoder(defaultPngLevel);
    return encoder.encode(
        {width, height, channels == 4 ? pngColourType::rgba : pngColourType::rgb, 8, {}, {}},
        [&](int32_t y, uint8_t* row) {
            std::memcpy(row, bytes + size_t(y) * rowBytes, size_t(width) * size_t(channels));
        },
        png, error);
}
