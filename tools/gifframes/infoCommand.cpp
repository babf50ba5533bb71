// gifframes info FILE [--rules classic|standard|gif89a]: loads the file as the
// component does and prints one JSON document describing the model (see
// gifSummary.h). Exit status 0 when the load returned 1, else 1 (the
// document is still printed).
//
// gifframes info FILE... --lines [--rules classic|standard|gif89a]: one compact
// document a line for each file in turn, a file that fails included (see
// writeInfoLine), each written as soon as it is known, so that batches can
// be split among processes and their outputs joined. Exit status 0 when
// every file loaded, else 1.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "tools/gifframes/commandLine.h"
#include "tools/gifframes/commandUsage.h"
#include "tools/gifframes/commands.h"
#include "tools/gifframes/gifSummary.h"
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

int writeLines(const std::vector<std::string>& files, gifRules rules)
{
    int status = 0;
    for (const std::string& file : files) {
        jsonWriter json;
        if (!writeInfoLine(json, file, rules))
            status = 1;
        if (!writeWholeLine(json.finished())) {
            reportProblem("standard output", std::strerror(errno));
            return 1;
        }
    }
    return status;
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
    loadedGif loaded;
    if (!loadGif(files[0], rules, loaded))
        return 1;
    jsonWriter json;
    writeInfo(json, loaded);
    std::string document = json.finished();
    std::fwrite(document.data(), 1, document.size(), stdout);
    std::fflush(stdout);
    return loadStatus(loaded);
}
