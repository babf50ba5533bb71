// The canvas pixel: straight-alpha RGBA, the bytes red, green, blue, alpha in
// memory order (so a row is an 8-bit RGBA image row as it stands). GIF
// pixels are either opaque or fully transparent; transparent is all zero.
#pragma once

#include <cstdint>
#include <cstring>

constexpr uint32_t transparentPixel = 0;

inline uint32_t rgbaPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    const uint8_t bytes[4] = {red, green, blue, alpha};
    uint32_t pixel;
    std::memcpy(&pixel, bytes, sizeof pixel);
    return pixel;
}

// The pixel's bytes, red first.
inline void rgbaBytes(uint32_t pixel, uint8_t bytes[4]) { std::memcpy(bytes, &pixel, sizeof pixel); }

inline bool rgbaOpaque(uint32_t pixel)
{
    uint8_t bytes[4];
    rgbaBytes(pixel, bytes);
    return bytes[3] != 0;
}

// 0x00RRGGBB, the layout of the platform's surfaces.
inline uint32_t surfacePixel(uint8_t red, uint8_t green, uint8_t blue)
{
    return uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
}

// The canvas pixel in the surfaces' layout, its alpha dropped.
inline uint32_t rgbaToSurfacePixel(uint32_t pixel)
{
    uint8_t bytes[4];
    rgbaBytes(pixel, bytes);
    return surfacePixel(bytes[0], bytes[1], bytes[2]);
}
