// gifframes info FILE: loads the file as the component does and prints one
// JSON document describing the model (see gifSummary.h). Exit status 0 when
// loadFile returned 1, else 1 (the document is still printed).
#include <cstdio>

#include "tools/gifframes/commands.h"
#include "tools/gifframes/gifSummary.h"

int runInfo(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '-')
        return usageError("info FILE");
    loadedGif loaded;
    if (!loadGif(argv[1], loaded))
        return 1;
    jsonWriter json;
    writeInfo(json, loaded);
    std::string document = json.finished();
    std::fwrite(document.data(), 1, document.size(), stdout);
    std::fflush(stdout);
    return loadStatus(loaded);
}
