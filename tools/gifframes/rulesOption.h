// The --rules classic|standard|gif89a option of the gifframes commands
// (standard when not given).
#pragma once

#include "gif/gifRules.h"
#include "tools/gifframes/commandLine.h"

// The rules a command uses when --rules is not given.
constexpr gifRules defaultCommandRules = gifRules::standard;

// Declares --rules on `line`, its value going into `rules`.
void addRulesOption(commandLine& line, gifRules& rules);
