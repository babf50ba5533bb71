// gifframes info FILE [--rules classic|standard]: loads the file as the
// component does and prints one JSON document describing the model (see
// gifSummary.h). Exit status 0 when the load returned 1, else 1 (the
// document is still printed).
#include <cstdio>

#include "tools/gifframes/commands.h"
#include "tools/gifframes/gifSummary.h"
#include "tools/gifframes/rulesOption.h"

int runInfo(int argc, char** argv)
{
    gifRules rules = defaultCommandRules;
    std::vector<std::string> positional;
    if (!parseRulesAndPositional(argc, argv, rules, positional, 1))
        return usageError("info FILE [--rules classic|standard]");
    loadedGif loaded;
    if (!loadGif(positional[0], rules, loaded))
        return 1;
    jsonWriter json;
    writeInfo(json, loaded);
    std::string document = json.finished();
    std::fwrite(document.data(), 1, document.size(), stdout);
    std::fflush(stdout);
    return loadStatus(loaded);
}
