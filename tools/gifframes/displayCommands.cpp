// The argument walk of the gifframes commands that run the display layer
// (see displayCommands.h): the placement and rules options and one option
// of the command's own, the same way in `render` and `animate`.
#include "tools/gifframes/displayCommands.h"

#include <cstdio>

#include "tools/gifframes/rulesOption.h"

// Offers each argument to the --rules parser, then to --zoom and --at, then to the caller's own
// option, and keeps the rest as positional words. The index i is shared by reference: a taken
// option moves it past its value, so the loop has no step of its own. A true return with `taken`
// unset means the word belongs to someone else; false ends the walk.
bool parsePlacementOption(int argc, char** argv, int& i, displayPlacement& placement, bool& taken,
                          std::string& problem)
{
    if (!parseRulesOption(argc, argv, i, placement.rules, taken, problem))
        return false;
    if (taken)
        return true;
    const std::string option = argv[i];
    taken = option == "--zoom" || option == "--at";
    if (!taken)
        return true;
    if (i + 1 >= argc) {
        problem = option + " needs a value";
        return false;
    }
    const std::string value = argv[i + 1];
    i += 2;
    if (option == "--zoom") {
        if (parseWhole(value, placement.zoom))
            return true;
        problem = "--zoom takes a whole number";
        return false;
    }
    // "10,-5" gives x = 10 and y = -5. The split is at the first comma, so "1,2,3" fails because
    // "2,3" is not wholly a number.
    size_t comma = value.find(',');
    if (comma != std::string::npos && parseWhole(value.substr(0, comma), placement.x) &&
        parseWhole(value.substr(comma + 1), placement.y))
        return true;
    problem = "--at takes X,Y";
    return false;
}

bool parseDisplayArguments(int argc, char** argv, displayPlacement& placement, const commandOption& own,
                           std::vector<std::string>& positional, size_t mostPositional)
{
    for (int i = 1; i < argc;) {
        bool taken = false;
        std::string problem;
        if (!parsePlacementOption(argc, argv, i, placement, taken, problem)) {
            std::fprintf(stderr, "gifframes %s: %s\n", argv[0], problem.c_str());
            return false;
        }
        if (taken)
            continue;
        const std::string word = argv[i];
        if (word == own.name) {
            if (!own.take(i + 1 < argc ? argv[i + 1] : "")) {
                std::fprintf(stderr, "gifframes %s: %s\n", argv[0], own.problem.c_str());
                return false;
            }
            i += 2;
        } else if ((word.size() > 1 && word[0] == '-') || positional.size() == mostPositional) {
            // Unknown dash words and surplus positionals end the walk without a message, which
            // leaves the usage line to the caller. A lone "-" has size 1 and counts as positional.
            return false;
        } else {
            positional.push_back(word);
            ++i;
        }
    }
    return true;
}
