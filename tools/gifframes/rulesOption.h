// The --rules classic|standard|gif89a option of the gifframes commands (standard
// when not given), and the argument walk of the commands that take only it
// and their positional arguments, in any order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gif/gifRules.h"

// The rules a command uses when --rules is not given.
constexpr gifRules defaultCommandRules = gifRules::standard;

// When argv[i] is --rules, takes its value into `rules` and moves i past
// both; `taken` tells whether argv[i] was --rules. False, with `problem`
// set, for a missing or unknown value.
bool parseRulesOption(int argc, char** argv, int& i, gifRules& rules, bool& taken, std::string& problem);

// Walks argv[1..]: --rules anywhere, and exactly `positionalCount` other
// words (any number for anyPositionalCount), none beginning with '-'. False for bad usage, after writing
// "gifframes COMMAND: problem" when there is more to say than the usage line.
constexpr size_t anyPositionalCount = SIZE_MAX;
bool parseRulesAndPositional(int argc, char** argv, gifRules& rules, std::vector<std::string>& positional,
                             size_t positionalCount);
