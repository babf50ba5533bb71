// One shell line per run: the program and its quoted arguments, both
// streams and the exit status sent to files that are read back once it has
// ended (the shell reports the status, so no wait macros are needed).
#include "tests/support/commandRun.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

std::string shellQuoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

namespace {

std::string takeText(const std::filesystem::path& path)
{
    std::stringstream text;
    {
        std::ifstream in(path, std::ios::binary);
        text << in.rdbuf();
    }
    std::filesystem::remove(path);
    return text.str();
}

} // namespace

commandResult runCommand(const std::string& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& scratch, const std::string& feed)
{
    const std::filesystem::path out = scratch / "command-stdout.txt", err = scratch / "command-stderr.txt",
                                status = scratch / "command-status.txt";
    std::string line = feed.empty() ? shellQuoted(program) : feed + " | " + shellQuoted(program);
    for (const std::string& a : arguments)
        line += " " + shellQuoted(a);
    line += " >" + shellQuoted(out.string()) + " 2>" + shellQuoted(err.string()) + "; echo $? >" +
            shellQuoted(status.string());
    commandResult result;
    const bool ran = std::system(line.c_str()) == 0;
    const std::string code = takeText(status);
    if (ran && !code.empty())
        result.status = std::atoi(code.c_str());
    result.out = takeText(out);
    result.err = takeText(err);
    return result;
}
