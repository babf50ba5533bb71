// gifframes info FILE [--rules classic|standard|gif89a]: loads the file as the
// component does and prints one JSON document describing the model (see
// infoDocument.h), written as it is made: a file of any number of images
// takes the memory of its bytes and one batch of images. Exit status 0 when
// the load returned 1, else 1 (the document is still printed: how the load
// ended is known before its first byte). When standard output fails, the
// document stops there and the status is 1, with the reason.
//
// gifframes info FILE... --lines [--rules classic|standard|gif89a]: one compact
// document a line for each file in turn, a file that fails included (see
// writeInfoLine), each written as soon as it is known, in one write call,
// so that batches can be split among processes and their outputs joined
// (a line of more than a mebibyte, a file of thousands of images, is
// written in pieces as it is made). Exit status 0 when every file loaded,
// else 1.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "tools/gifframes/commandLine.h"
#include "tools/gifframes/commandUsage.h"
#include "tools/gifframes/commands.h"
#include "tools/gifframes/infoDocument.h"
#include "tools/gifframes/limitOptions.h"
#include "tools/gifframes/rulesOption.h"

namespace {

// One line in one write call, past standard output's buffer: processes
// sharing an output file then never interleave inside each other's lines.
// False when standard output cannot take it.
bool writeWholeLine(const std::string& line)
{
    std::fflush(stdout);
    for (size_t done = 0; done < line.size();) {
        ssize_t written = write(fileno(stdout), line.data() + done, line.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += size_t(written);
    }
    return true;
}

// A line that is longer than this is written as it comes, in pieces;
// shorter ones are held and written whole.
constexpr size_t heldLineBytes = size_t(1) << 20;

int writeLines(const std::vector<std::string>& files, gifRules rules)
{
    int status = 0;
    for (const std::string& file : files) {
        std::string held;
        jsonWriter json;
        json.out = [&](std::string_view text) {
            held.append(text);
            if (held.size() < heldLineBytes)
                return true;
            const bool written = writeWholeLine(held);
            held.clear();
            return written;
        };
        if (!writeInfoLine(json, file, rules))
            status = 1;
        if (!json.finish() || !writeWholeLine(held)) {
            reportProblem("standard output", std::strerror(errno));
            return 1;
        }
    }
    return status;
}

// The document for one file, written to standard output as it goes. A
// failure to write ends it with the reason and status 1; what was written
// stays, cut short.
int writeDocument(const std::string& file, gifRules rules)
{
    std::vector<uint8_t> bytes;
    std::string problem;
    if (!readGifFile(file, bytes, problem))
        return 1;
    jsonWriter json;
    json.out = [](std::string_view text) {
        return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    };
    json.beginObject();
    const loadOutcome outcome = writeStreamInfoMembers(json, file, bytes, rules);
    json.endObject();
    if (!json.finish() || std::fflush(stdout) != 0) {
        reportProblem("standard output", std::strerror(errno));
        return 1;
    }
    return loadStatus(outcome);
}

} // namespace

int runInfo(int argc, char** argv)
{
    gifRules rules = defaultCommandRules;
    bool lines = false;
    commandLine line("info", infoUsage);
    line.flag("--lines", lines);
    addRulesOption(line, rules);
    declareLimitOptions(line);
    line.positionals({"FILE"}, true);
    if (!line.parse(argc, argv))
        return usageStatus;
    const std::vector<std::string>& files = line.words();
    if (lines)
        return writeLines(files, rules);
    if (files.size() > 1)
        return line.refuse(files[1], "one FILE without --lines; expected FILE, or FILE... --lines");
    return writeDocument(files[0], rules);
}
