// The limits every gifframes command gives the GIF layer (see
// gif/gifLimits.h): the defaults, which keep any command under 1 GiB on any
// input, or what the --max-... options set. Every command takes them:
//
//   --max-file-bytes N    a file read whole
//   --max-image-pixels N  one image's pixels (what its data can decode to)
//   --max-pixels N        the pixels of all the images together (standard rules)
//   --max-images N        images in one file
//   --max-output-bytes N  what a classic load keeps: indices and frames
//
// A file stopped by a limit is reported with the limit's option named.
#pragma once

#include <string>

#include "gif/gifLimits.h"

class commandLine;

// The command's limits, as its options left them.
const gifLimits& commandLimits();
// Declares the --max-... options on `line`.
void declareLimitOptions(commandLine& line);
// "limit images (65536) passed: ..." with the option that sets the limit
// added: "... (--max-images)". Other text comes back as it is.
std::string withLimitOption(const std::string& message);
