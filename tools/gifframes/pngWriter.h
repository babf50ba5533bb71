// Writes 8-bit RGB PNG files from 0x00RRGGBB pixels, and 8-bit RGB or RGBA
// files from byte rows, for `gifframes render`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Writes width x height pixels (rows top-down, `pitch` pixels apart) to
// `path`. False, with `error` set, when the file cannot be written whole.
bool writeRgbPng(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch,
                 std::string& error);

// Writes width x height pixels of `channels` bytes each (3: red, green,
// blue; 4: the same and a straight alpha), rows top-down `rowBytes` apart.
bool writeBytePng(const std::string& path, const uint8_t* bytes, int32_t width, int32_t height, int32_t channels,
                  size_t rowBytes, std::string& error);
