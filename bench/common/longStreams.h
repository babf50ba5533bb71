// Streams of any length made from a file of the benchmark set, so that the
// cost of a frame can be compared between a short and a long animation of
// the same frames: the file's header, screen, global table and the
// extensions before its first image, then its images (each with its
// graphic control) over and over until there are `images`, then the
// trailer. Other extensions after the first image are left out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

std::vector<uint8_t> repeatedImages(const std::vector<uint8_t>& stream, uint32_t images);
