// gifframes indices FILE DIR: the decoded index bytes of every counted image,
// exactly as the decoder produced them, in DIR/image-NNN.idx (NNN from 000),
// and the info document in DIR/info.json, written as an outputFolder: info.json
// goes in place last and marks a complete output.
#include <algorithm>

#include "tools/gifframes/commands.h"
#include "tools/gifframes/gifSummary.h"
#include "tools/gifframes/outputFolder.h"

int runIndices(int argc, char** argv)
{
    if (argc != 3 || argv[1][0] == '-' || argv[2][0] == '-')
        return usageError("indices FILE DIR");
    loadedGif loaded;
    if (!loadGif(argv[1], loaded))
        return 1;

    outputFolder out(argv[2]);
    if (!out.create())
        return 1;
    const gifReader& r = *loaded.reader;
    // Images the parse did not get to decode (a damaged block walk) have no file.
    const uint32_t images = std::min(countedImages(r), r.indexBuffers.size());
    bool ok = true;
    for (uint32_t i = 0; ok && i < images; ++i) {
        const uint8_t* bytes = r.indexBuffers.at(i);
        ok = out.write(numberedFileName("image-", i, ".idx"), bytes, bytes ? r.indexBufferLengths.at(i) : 0);
    }
    if (ok) {
        jsonWriter json;
        writeInfo(json, loaded);
        std::string document = json.finished();
        out.write("info.json", document.data(), document.size());
    }
    if (!out.finish("info.json", "image-", ".idx"))
        return 1;
    return loadStatus(loaded);
}
