// Reads the RGBA PAM pictures kept beside the foreign fixtures (what a
// browser shows for each displayed frame), for the tests that compare
// frames with them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

// An RGBA PAM (P7, depth 4, maxval 255).
struct rgbaPicture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// The picture; a header or body that is not such a PAM fails the running test.
rgbaPicture readPam(const std::filesystem::path& path);
