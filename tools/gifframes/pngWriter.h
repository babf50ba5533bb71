// Encodes 8-bit RGB PNG images from 0x00RRGGBB pixels, and 8-bit RGB or RGBA
// ones from byte rows, for `gifframes render`. The bytes go to the caller, which
// writes them through its output folder: the writer itself opens no file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Encodes width x height pixels (rows top-down, `pitch` pixels apart) into
// `png`. False, with `error` set, when they cannot be encoded.
bool encodeRgbPng(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch, std::vector<uint8_t>& png,
                  std::string& error);
// Encodes width x height pixels of `channels` bytes each (3: red, green,
// blue; 4: the same and a straight alpha), rows top-down `rowBytes` apart,
// into `png`.
bool encodeBytePng(const uint8_t* bytes, int32_t width, int32_t height, int32_t channels, size_t rowBytes,
                   std::vector<uint8_t>& png, std::string& error);
