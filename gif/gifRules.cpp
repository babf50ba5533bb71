// The names of the rule sets, as the command line and documents spell them.
#include "gif/gifRules.h"

bool gifRulesFromName(const std::string& name, gifRules& rules)
{
    if (name == "classic")
        rules = gifRules::classic;
    else if (name == "standard")
        rules = gifRules::standard;
    else
        return false;
    return true;
}

const char* gifRulesName(gifRules rules) { return rules == gifRules::standard ? "standard" : "classic"; }
