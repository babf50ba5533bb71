// The rule set a reader and a displayer follow: `classic`, the handheld's
// own behaviour (the default everywhere), or `standard`, GIFs shown as
// browsers and the GIF89a format intend.
#pragma once

#include <cstdint>
#include <string>

enum class gifRules : uint8_t { classic, standard };

// "classic" or "standard" into `rules`; false, `rules` untouched, for any other name.
inline bool gifRulesFromName(const std::string& name, gifRules& rules)
{
    if (name == "classic") {
        rules = gifRules::classic;
        return true;
    }
    if (name == "standard") {
        rules = gifRules::standard;
        return true;
    }
    return false;
}

// The name gifRulesFromName takes for `rules`.
inline const char* gifRulesName(gifRules rules) { return rules == gifRules::standard ? "standard" : "classic"; }
