// The --rules option every gifframes command takes.
#include "tools/gifframes/rulesOption.h"

void addRulesOption(commandLine& line, gifRules& rules)
{
    line.option("--rules", "classic, standard or gif89a",
                [&rules](const std::string& value) { return gifRulesFromName(value, rules); });
}
