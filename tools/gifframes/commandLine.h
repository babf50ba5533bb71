// The one option parser of the gifframes commands. A command declares its
// options (flags and options with a value) and its positional words, then
// parses its arguments in one call:
//
//   --name VALUE and --name=VALUE both give a value; -q and --quiet (which
//   every command takes) silence warnings and progress; `--` ends the
//   options, so a file named "-x.gif" or "--" itself can follow; a lone "-"
//   is a positional word (standard input, or standard output for render).
//   Options and positional words may come in any order; an option with a
//   value is given once at most.
//
// Every usage error names the argument at fault and what was expected, on
// one line ("gifframes info: '--bogus': unknown option; expected one of
// --lines, --rules, --quiet"), followed by the command's usage line.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

// The exit status of a bad command line.
constexpr int usageStatus = 2;

class commandLine {
public:
    // `command` as typed ("render"); `usage` its usage line after "gifframes ".
    commandLine(std::string command, std::string usage);

    // --name (and -s when `shortName` is given) sets `on`.
    void flag(const std::string& name, bool& on, char shortName = 0);
    // --name VALUE or --name=VALUE: `take` turns the value into the
    // command's setting and returns false when it cannot; `expected` says
    // what the option takes ("a whole number from 1 to 16").
    void option(const std::string& name, const std::string& expected,
                std::function<bool(const std::string&)> take);
    // The positional words in order, one name each ("FILE", "DIR"); with
    // `lastRepeats` the last may be given any number of times (at least once).
    void positionals(std::vector<std::string> names, bool lastRepeats = false);

    // Parses argv[1..] (argv[0] is the command). True when the line was
    // good; otherwise the error and the usage line are on standard error.
    bool parse(int argc, char** argv);
    // The positional words parse found.
    const std::vector<std::string>& words() const { return positional; }

    // A usage error found past parse (a combination the command refuses):
    // writes "gifframes COMMAND: 'ARGUMENT': PROBLEM" and the usage line,
    // and returns usageStatus.
    int refuse(const std::string& argument, const std::string& problem) const;
    // The same for a problem that no one argument carries ("--ticks is needed").
    int refuse(const std::string& problem) const;

private:
    struct declared {
        std::string name; // "--zoom"
        char shortName;   // 'q', or 0
        bool takesValue;
        std::string expected;
        std::function<bool(const std::string&)> take;
        bool given = false; // an option with a value is given once at most
    };
    std::string command, usage;
    std::vector<declared> options;
    std::vector<std::string> names;
    bool lastRepeats = false;
    std::vector<std::string> positional;
    bool quietAsked = false;

    declared* find(const std::string& word);
    std::string optionList() const;
    std::string positionalList() const;
    // Takes argv[i] (an option word) and its value; false after a refusal.
    bool takeOption(int argc, char** argv, int& i);
    bool positionalCountFits(const std::string& extra);
};

// The whole of `text` as a number in `base`: no sign for an unsigned type,
// no spaces, nothing after it.
template <typename T>
bool parseWhole(const std::string& text, T& value, int base = 10)
{
    const char* end = text.data() + text.size();
    auto [stop, failure] = std::from_chars(text.data(), end, value, base);
    return !text.empty() && failure == std::errc() && stop == end;
}

// The same, and from `least` to `most`.
template <typename T>
bool parseWholeIn(const std::string& text, T least, T most, T& value)
{
    T parsed{};
    if (!parseWhole(text, parsed) || parsed < least || parsed > most)
        return false;
    value = parsed;
    return true;
}
