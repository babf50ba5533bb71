// The gifframes option parser (see commandLine.h): the walk over the
// arguments and the one-line usage errors.
#include "tools/gifframes/commandLine.h"

#include <cstdio>

#include "tools/gifframes/commands.h"

// Walks the argument list once, sorting each word into a declared option, the `--` that ends
// options, or a positional word. Options must be declared before parse, which looks words up among
// them. Their callbacks write straight into the caller's variables, so those must still exist
// during the parse, and settings taken before a refusal stay changed. --quiet is declared here so
// that it holds slot 0, which optionList relies on.
commandLine::commandLine(std::string command, std::string usage)
    : command(std::move(command)), usage(std::move(usage))
{
    flag("--quiet", quietAsked, 'q');
}

void commandLine::flag(const std::string& name, bool& on, char shortName)
{
    // The assignment's value, true, is also the callback's result, so a flag reports success to
    // takeOption.
    options.push_back({name, shortName, false, "", [&on](const std::string&) { return on = true; }});
}

void commandLine::option(const std::string& name, const std::string& expected,
                         std::function<bool(const std::string&)> take)
{
    options.push_back({name, 0, true, expected, std::move(take)});
}

void commandLine::positionals(std::vector<std::string> wordNames, bool repeats)
{
    names = std::move(wordNames);
    lastRepeats = repeats;
}

commandLine::declared* commandLine::find(const std::string& word)
{
    // The length test means short names can't be bundled: "-q" matches, "-qx" doesn't.
    for (declared& d : options)
        if (word == d.name || (d.shortName && word.size() == 2 && word[0] == '-' && word[1] == d.shortName))
            return &d;
    return nullptr;
}

std::string commandLine::optionList() const
{
    // The first, --quiet, which every command takes, goes last.
    std::string list;
    for (size_t i = 1; i < options.size(); ++i)
        list += options[i].name + ", ";
    return list + "-q/--quiet";
}

std::string commandLine::positionalList() const
{
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "" : " ") + name;
    return lastRepeats ? list + "..." : list;
}

int commandLine::refuse(const std::string& argument, const std::string& problem) const
{
    return refuse("'" + argument + "': " + problem);
}

int commandLine::refuse(const std::string& problem) const
{
    std::fprintf(stderr, "gifframes %s: %s\n", command.c_str(), problem.c_str());
    return usageError(usage.c_str());
}

bool commandLine::takeOption(int argc, char** argv, int& i)
{
    // Advances i past the option word, and the value branch below past a separate value, so parse
    // must not advance it again.
    const std::string word = argv[i++];
    // Only words starting with "--" are split: "--repeat=5" gives the name "--repeat". Otherwise
    // equals is npos and substr keeps the whole word.
    const size_t equals = word.rfind("--", 0) == 0 ? word.find('=') : std::string::npos;
    const std::string name = word.substr(0, equals);
    declared* d = find(name);
    if (!d) {
        const char* hint = word.rfind("--", 0) == 0 ? "" : " (put a file whose name begins with '-' after --)";
        refuse(word, "unknown option" + std::string(hint) + "; expected one of " + optionList());
        return false;
    }
    if (!d->takesValue) {
        if (equals != std::string::npos) {
            refuse(word, "takes no value");
            return false;
        }
        return d->take("");
    }
    // Flags have already returned, so they may be repeated.
    if (d->given) {
        refuse(word, "given twice; " + d->name + " takes one value");
        return false;
    }
    d->given = true;
    std::string value;
    if (equals != std::string::npos) {
        // "--name=" passes an empty value to take rather than counting as a missing one.
        value = word.substr(equals + 1);
    } else if (i < argc) {
        // The next word is the value even if it begins with '-', so "--repeat --json" offers
        // "--json" to --repeat.
        value = argv[i++];
    } else {
        refuse(word, "needs a value: " + d->expected);
        return false;
    }
    if (!d->take(value)) {
        refuse(equals != std::string::npos ? word : word + " " + value, "expected " + d->expected);
        return false;
    }
    return true;
}

bool commandLine::positionalCountFits(const std::string& extra)
{
    if (positional.size() < names.size() || lastRepeats)
        return true;
    refuse(extra, "one argument too many; expected " + positionalList());
    return false;
}

bool commandLine::parse(int argc, char** argv)
{
    bool optionsEnded = false;
    for (int i = 1; i < argc;) {
        const std::string word = argv[i];
        if (!optionsEnded && word == "--") {
            optionsEnded = true;
            ++i;
            continue;
        }
        // The size test lets a lone "-" through as a positional word.
        if (!optionsEnded && word.size() > 1 && word[0] == '-') {
            if (!takeOption(argc, argv, i))
                return false;
            continue;
        }
        if (!positionalCountFits(word))
            return false;
        positional.push_back(word);
        ++i;
    }
    // The count is also the index of the first unfilled name. A repeating last word is still
    // required once.
    if (positional.size() < names.size()) {
        refuse("missing " + names[positional.size()] + "; expected " + positionalList());
        return false;
    }
    setQuietRun(quietAsked);
    return true;
}
