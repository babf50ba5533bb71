// The benchmark set (data/bench, written by gifgen) as the suites read it.
// The top folder holds the files the classic rules read whole (GIF89a, at
// most 128 blocks); standard/ those that only the standard rules read whole
// (a GIF87a still, the 320-frame screen recording, the 1000-frame
// dashboard), named "standard/NAME.gif" here; "long/NAME.gif" names the
// long animations gifgen writes into the build folder. Each suite lists
// the files it takes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gif/gifReader.h"
#include "platform/core/messageBox.h"

// Where a file of the benchmark set lies.
std::string benchPath(const char* fileName);

// A file of the benchmark set, whole; empty when it cannot be read. A name
// "FILE*N" gives FILE's images repeated to N images (longStreams.h).
std::vector<uint8_t> readBenchFile(const char* fileName);

// Every decoded index the reader holds, all images together.
uint64_t indexBytesOf(const gifReader& reader);

// A message box handler that shows nothing and answers OK, so that timed
// runs over damaged files measure decoding, not printing.
int silentBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
