// The benchmark set (data/bench, written by gifgen) as the suites read it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gif/gifReader.h"
#include "platform/core/messageBox.h"

// Where a file of the benchmark set lies.
std::string benchPath(const char* fileName);

// A file of the benchmark set, whole; empty when it cannot be read.
std::vector<uint8_t> readBenchFile(const char* fileName);

// Every decoded index the reader holds, all images together.
uint64_t indexBytesOf(const gifReader& reader);

// A message box handler that shows nothing and answers OK, so that timed
// runs over damaged files measure decoding, not printing.
int silentBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
