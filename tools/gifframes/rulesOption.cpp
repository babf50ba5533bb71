// The --rules option and the argument walk of info and indices.
#include "tools/gifframes/rulesOption.h"

#include <cstdio>

bool parseRulesOption(int argc, char** argv, int& i, gifRules& rules, bool& taken, std::string& problem)
{
    taken = std::string(argv[i]) == "--rules";
    if (!taken)
        return true;
    if (i + 1 >= argc) {
        problem = "--rules needs a value (classic, standard or gif89a)";
        return false;
    }
    if (!gifRulesFromName(argv[i + 1], rules)) {
        problem = "--rules takes classic, standard or gif89a";
        return false;
    }
    i += 2;
    return true;
}

bool parseRulesAndPositional(int argc, char** argv, gifRules& rules, std::vector<std::string>& positional,
                             size_t positionalCount)
{
    for (int i = 1; i < argc;) {
        bool taken = false;
        std::string problem;
        if (!parseRulesOption(argc, argv, i, rules, taken, problem)) {
            std::fprintf(stderr, "gifframes %s: %s\n", argv[0], problem.c_str());
            return false;
        }
        if (taken)
            continue;
        if (argv[i][0] == '-' || positional.size() == positionalCount)
            return false;
        positional.push_back(argv[i++]);
    }
    return positionalCount == anyPositionalCount || positional.size() == positionalCount;
}
