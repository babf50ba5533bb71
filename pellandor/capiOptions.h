// The C interface's options as the C++ interface's values, and a stream
// file's bytes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pellandor/animation.h"

namespace pellandor {

pellandor_options optionsOrDefaults(const pellandor_options* options);
rules rulesOf(const pellandor_options& options);
limits limitsOf(const pellandor_options& options);
// A stream file's bytes, read whole by the platform's checked read: only a
// regular file of at most maxBytes. result::ok, else cannotOpen (missing, not
// a regular file), cannotRead, limitPassed (past maxBytes) or outOfMemory,
// with `why`.
struct streamFile {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t length = 0;
};
result readStreamFile(const std::string& path, std::uint64_t maxBytes, streamFile& file, std::string& why);

} // namespace pellandor
