// Runs a built program as a user does, through the shell, for the tests of
// the command-line tools: its exit status and what it wrote to standard
// output and standard error.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct commandResult {
    int status = -1; // the exit status as the shell gives it; -1 when the shell could not be run
    std::string out;
    std::string err;
};

// Each argument is passed as it stands (quoted for the shell); the two
// streams are caught in files under `scratch`, which must exist, and removed.
// `feed`, when given, is a shell command whose output is piped into the
// program's standard input ("cat 'a.gif'"); the status is still the program's.
commandResult runCommand(const std::string& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& scratch, const std::string& feed = "");

// `text` quoted for the shell, as runCommand passes an argument.
std::string shellQuoted(const std::string& text);
