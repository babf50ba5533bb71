// gifframes indices FILE DIR: the decoded index bytes of every counted image,
// exactly as the decoder produced them, in DIR/image-NNN.idx (NNN from 000),
// and the info document in DIR/info.json. info.json is written last and marks
// a complete output: every file is first written under a temporary name and
// renamed once all are written; on a failure everything written is removed.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <algorithm>

#include "tools/gifframes/commands.h"
#include "tools/gifframes/gifSummary.h"

namespace fs = std::filesystem;

namespace {

struct pendingFile {
    fs::path temporary;
    fs::path final;
};

std::string imageFileName(uint32_t i)
{
    char name[32];
    std::snprintf(name, sizeof name, "image-%03u.idx", unsigned(i));
    return name;
}

bool writeWhole(const fs::path& path, const uint8_t* bytes, size_t length, std::string& problem)
{
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out && length)
        out.write(reinterpret_cast<const char*>(bytes), std::streamsize(length));
    out.close();
    if (!out) {
        problem = std::string("cannot write ") + path.filename().string() + ": " +
                  (errno ? std::strerror(errno) : "write failed");
        return false;
    }
    return true;
}

void removeAll(const std::vector<pendingFile>& files)
{
    std::error_code ignored;
    for (const pendingFile& f : files) {
        fs::remove(f.temporary, ignored);
        fs::remove(f.final, ignored);
    }
}

// image-NNN.idx files of an earlier run beyond this file's images.
void removeStaleImages(const fs::path& dir, uint32_t images)
{
    static const std::regex pattern("image-([0-9]{3})\\.idx");
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
        std::smatch match;
        std::string name = entry.path().filename().string();
        if (std::regex_match(name, match, pattern) && uint32_t(std::stoul(match[1])) >= images)
            fs::remove(entry.path(), error);
    }
}

} // namespace

int runIndices(int argc, char** argv)
{
    if (argc != 3 || argv[1][0] == '-' || argv[2][0] == '-')
        return usageError("indices FILE DIR");
    loadedGif loaded;
    if (!loadGif(argv[1], loaded))
        return 1;

    const fs::path dir = argv[2];
    std::error_code error;
    fs::create_directories(dir, error);
    if (error || !fs::is_directory(dir)) {
        reportProblem(argv[2], "cannot create the output folder: " +
                                   (error ? error.message() : std::string("not a folder")));
        return 1;
    }

    const gifReader& r = *loaded.reader;
    // Images the parse did not get to decode (a damaged block walk) have no file.
    const uint32_t images = std::min(countedImages(r), r.indexBuffers.size());
    std::vector<pendingFile> files;
    std::string problem;
    bool ok = true;
    for (uint32_t i = 0; ok && i < images; ++i) {
        std::string name = imageFileName(i);
        files.push_back({dir / (name + ".part"), dir / name});
        const uint8_t* bytes = r.indexBuffers.at(i);
        uint32_t length = bytes ? r.indexBufferLengths.at(i) : 0;
        ok = writeWhole(files.back().temporary, bytes, length, problem);
    }
    if (ok) {
        jsonWriter json;
        writeInfo(json, loaded);
        std::string document = json.finished();
        files.push_back({dir / "info.json.part", dir / "info.json"});
        ok = writeWhole(files.back().temporary, reinterpret_cast<const uint8_t*>(document.data()),
                        document.size(), problem);
    }
    if (ok) {
        fs::remove(dir / "info.json", error); // until the new one is in place the output is incomplete
        for (const pendingFile& f : files) {
            fs::rename(f.temporary, f.final, error);
            if (error) {
                problem = "cannot rename " + f.temporary.filename().string() + ": " + error.message();
                ok = false;
                break;
            }
        }
    }
    if (!ok) {
        removeAll(files);
        reportProblem(argv[2], problem);
        return 1;
    }
    removeStaleImages(dir, images);

    if (loaded.result != 1) {
        reportProblem(loaded.path, whyNotLoaded(loaded));
        return 1;
    }
    return 0;
}
