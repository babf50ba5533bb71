// Frames as PAM images (netpbm's format with alpha), for render's stream to
// standard output: ImageMagick and ffmpeg both read a concatenation of them
// from a pipe (`pam:-`, `-f pam_pipe`), where ImageMagick takes only the
// first image of a concatenation of PNGs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct framePixels;

// The frame as one PAM image into `pam`: an rgba frame as RGB_ALPHA (four
// bytes a pixel), an xrgb one as RGB (three). False, with `error` set, for
// a frame without pixels.
bool encodeFramePam(const framePixels& frame, std::vector<uint8_t>& pam, std::string& error);
