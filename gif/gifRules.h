// The rule sets the GIF layer reads and shows streams by. `classic` is the
// handheld's behaviour, the default everywhere and the only one of the host
// program; `standard` reads real-world GIFs the way browsers show them.
#pragma once

#include <cstdint>
#include <string>

enum class gifRules : uint8_t { classic, standard };

// "classic" or "standard" into `rules`; false (rules untouched) for any other name.
bool gifRulesFromName(const std::string& name, gifRules& rules);
// "classic" or "standard".
const char* gifRulesName(gifRules rules);
