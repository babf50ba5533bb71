// Writes 8-bit RGB PNG files from 0x00RRGGBB pixels and 8-bit RGBA ones from
// RGBA bytes, for `gifframes render`.
#pragma once

#include <cstdint>
#include <string>

// Writes width x height pixels (rows top-down, `pitch` pixels apart) to
// `path`. False, with `error` set, when the file cannot be written whole.
bool writeRgbPng(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch,
                 std::string& error);
// Writes width x height pixels of 4 bytes each, red, green, blue, alpha,
// rows top-down without gaps.
bool writeRgbaPng(const std::string& path, const uint8_t* rgba, int32_t width, int32_t height, std::string& error);
