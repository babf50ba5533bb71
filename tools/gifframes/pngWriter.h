// Encodes 8-bit RGB PNG images from 0x00RRGGBB pixels and 8-bit RGBA ones
// from RGBA bytes, for `gifframes render`. The bytes go to the caller, which
// writes them through its output folder: the writer itself opens no file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Encodes width x height pixels (rows top-down, `pitch` pixels apart) into
// `png`. False, with `error` set, when they cannot be encoded.
bool encodeRgbPng(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch, std::vector<uint8_t>& png,
                  std::string& error);
// Encodes width x height pixels of 4 bytes each, red, green, blue, alpha,
// rows top-down without gaps, into `png`.
bool encodeRgbaPng(const uint8_t* rgba, int32_t width, int32_t height, std::vector<uint8_t>& png,
                   std::string& error);
