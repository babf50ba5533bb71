// The switch tables of the rule sets, and their names as the command line and
// documents spell them.
#include "gif/gifRules.h"

namespace {

// Rule sets are turned into switch tables, and names into rule sets and back, from constants that
// are never written. What the lookups return by reference or pointer therefore stays valid for the
// whole run.
constexpr gifSwitches classicSwitches = {
    .readsLikeBrowsers = false,
    .lzwCompleteCodesOnly = false,
    .lzwEndsAtCodePastNextSlot = false,
    .lzwAnyMinimumCodeSize = false,
    .lastLoopExtensionWins = false,
    .loopNeedsThreeByteBlock = false,
    .everyImageIsAFrame = true,
    .cutImageIsAFrame = false,
    .canvasGrowsToFirstImage = false,
    .disposal4RestoresPrevious = false,
    .noTableDrawsBlack = false,
    .fillsCutInterlacedFirstImage = false,
    .framesKeepTheirOwnDelay = false,
    .shortDelayMs = 0,
    .heldDelayMs = 100,
};

constexpr gifSwitches standardSwitches = {
    .readsLikeBrowsers = true,
    .lzwCompleteCodesOnly = true,
    .lzwEndsAtCodePastNextSlot = true,
    .lzwAnyMinimumCodeSize = true,
    .lastLoopExtensionWins = true,
    .loopNeedsThreeByteBlock = true,
    .everyImageIsAFrame = true,
    .cutImageIsAFrame = true,
    .canvasGrowsToFirstImage = true,
    .disposal4RestoresPrevious = true,
    .noTableDrawsBlack = true,
    .fillsCutInterlacedFirstImage = true,
    .framesKeepTheirOwnDelay = true,
    .shortDelayMs = 10,
    .heldDelayMs = 100,
};

// The standard reading with the delay-combining framing.
constexpr gifSwitches gif89aSwitches = [] {
    // Works on a copy, so a later change to a standard switch carries over here; only the framing
    // differs.
    gifSwitches switches = standardSwitches;
    switches.everyImageIsAFrame = false;
    return switches;
}();

struct namedRules {
    const char* name;
    gifRules rules;
};

// Both name lookups walk this list: a rule set added without a row cannot be chosen by name and is
// reported as classic.
constexpr namedRules ruleNames[] = {
    {"classic", gifRules::classic},
    {"standard", gifRules::standard},
    {"gif89a", gifRules::gif89a},
};

} // namespace

const gifSwitches& gifSwitchesOf(gifRules rules)
{
    switch (rules) {
    case gifRules::standard:
        return standardSwitches;
    case gifRules::gif89a:
        return gif89aSwitches;
    // Leaves the switch instead of returning, so a value outside the enumerators, such as
    // gifRules(7), also gets the classic table.
    case gifRules::classic:
        break;
    }
    return classicSwitches;
}

bool gifRulesFromName(const std::string& name, gifRules& rules)
{
    for (const namedRules& entry : ruleNames) {
        // Compares the whole text, case included: "Standard" or "gif89" matches no row.
        if (name == entry.name) {
            rules = entry.rules;
            return true;
        }
    }
    return false;
}

const char* gifRulesName(gifRules rules)
{
    for (const namedRules& entry : ruleNames) {
        if (entry.rules == rules)
            return entry.name;
    }
    // Reached only by a value without a row; the caller still gets a printable, non-null name.
    return "classic";
}
