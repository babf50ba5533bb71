// gifframes indices FILE DIR [--rules classic|standard|gif89a]: the decoded index
// bytes of every counted image in DIR/image-NNN.idx (NNN from 000) and the
// info document in DIR/info.json (DIR "-" is refused as bad usage), written as an outputFolder: info.json goes
// in place last and marks a complete output. Classic: the bytes exactly as
// the parse decoded them. Standard: each image decoded when it is written,
// its usable indices (at most width x height).
#include <algorithm>

#include "tools/gifframes/commandUsage.h"
#include "tools/gifframes/commands.h"
#include "tools/gifframes/gifSummary.h"
#include "tools/gifframes/infoDocument.h"
#include "tools/gifframes/limitOptions.h"
#include "tools/gifframes/outputFolder.h"
#include "tools/gifframes/rulesOption.h"

int runIndices(int argc, char** argv)
{
    gifRules rules = defaultCommandRules;
    commandLine line("indices", indicesUsage);
    addRulesOption(line, rules);
    declareLimitOptions(line);
    line.positionals({"FILE", "DIR"});
    if (!line.parse(argc, argv))
        return usageStatus;
    const std::vector<std::string>& positional = line.words();
    // "-" is standard output for render's frames; a folder of files cannot
    // go there, and a folder named "-" is more likely a slip than meant.
    if (positional[1] == "-")
        return line.refuse("-", "standard output cannot take a folder of files; expected DIR (./- for a folder "
                                "named -)");
    loadedGif loaded;
    if (!loadGif(positional[0], rules, loaded))
        return 1;
    // What is not a GIF at all gets no output folder, as in render.
    if (!headerProblem(loaded.reader->header, loaded.fileSize, rules).empty())
        return loadStatus(loaded);

    outputFolder out(positional[1]);
    out.owns = [](const std::string& name) {
        return name == "info.json" || isNumberedName(name, "image-", ".idx");
    };
    if (!out.create())
        return 1;
    gifReader& r = *loaded.reader;
    const bool standard = gifSwitchesOf(rules).readsLikeBrowsers;
    // Classic: images the parse did not get to decode (a damaged block walk) have no file.
    const uint32_t images = standard ? countedImages(r) : std::min(countedImages(r), r.indexBuffers.size());
    bool ok = true;
    for (uint32_t i = 0; ok && i < images; ++i) {
        std::string name = numberedFileName("image-", i, ".idx");
        if (standard) {
            gifDecodedImage decoded = r.decodeImage(i);
            ok = out.write(name, decoded.indices, decoded.indices ? decoded.length : 0);
        } else {
            const uint8_t* bytes = r.indexBuffers.at(i);
            ok = out.write(name, bytes, bytes ? r.indexBufferLengths.at(i) : 0);
        }
    }
    if (ok) {
        jsonWriter json;
        heldInfoSource source(loaded);
        writeInfo(json, source);
        std::string document = json.finished();
        out.write("info.json", document.data(), document.size());
    }
    if (!out.finish("info.json", "image-", ".idx"))
        return 1;
    return loadStatus(loaded);
}
