// Writes 0x00RRGGBB pixels to a PNG file through libpng, for the tool that
// makes the README's screenshots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

bool writePng(const std::string& path, const std::vector<uint32_t>& pixels, int32_t width, int32_t height);
