// The C interface's options as the C++ interface's values, and a stream
// file's bytes.
#pragma once

#include <string>
#include <vector>

#include "pellandor/animation.h"

namespace pellandor {

pellandor_options optionsOrDefaults(const pellandor_options* options);
rules rulesOf(const pellandor_options& options);
limits limitsOf(const pellandor_options& options);
// The file's bytes: result::ok, or cannotOpen / cannotRead with `why`.
result readStreamFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& why);

} // namespace pellandor
