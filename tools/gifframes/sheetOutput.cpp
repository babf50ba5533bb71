// Where render's contact sheet is written (see sheetOutput.h).
#include "tools/gifframes/sheetOutput.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

bool isFrameFileName(const std::string& name)
{
    const std::string prefix = "frame-", suffix = ".png";
    return name == "frames.json" || (name.size() >= prefix.size() + suffix.size() && name.rfind(prefix, 0) == 0 &&
                                     name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0);
}

bool sameFolder(const fs::path& a, const fs::path& b)
{
    std::error_code errorA, errorB;
    const fs::path canonicalA = fs::weakly_canonical(a, errorA), canonicalB = fs::weakly_canonical(b, errorB);
    return !errorA && !errorB && canonicalA == canonicalB;
}

} // namespace

bool sheetRequest::takeOption(int& argc, char** argv)
{
    int kept = 1;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) != "--sheet") {
            argv[kept++] = argv[i];
            continue;
        }
        ok = ok && path.empty() && i + 1 < argc && argv[i + 1][0] != '\0' && argv[i + 1][0] != '-';
        if (i + 1 < argc)
            path = argv[++i];
    }
    argc = kept;
    return ok;
}

void sheetRequest::begin(int32_t frameCount, int32_t frameWidth, int32_t frameHeight, int32_t longestDelayMs,
                         bool withAlpha)
{
    if (!path.empty() && frameCount > 0)
        sheet = std::make_unique<contactSheet>(frameCount, frameWidth, frameHeight, longestDelayMs, withAlpha);
}

void sheetRequest::add(int32_t index, const sheetFrame& frame, int32_t delayMs)
{
    if (sheet)
        sheet->place(index, frame, delayMs);
}

bool sheetRequest::write(outputFolder& frames)
{
    if (!sheet)
        return true;
    const fs::path target(path);
    const std::string name = target.filename().string();
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string why;
    if (sameFolder(folder, frames.dir)) {
        if (isFrameFileName(name)) {
            frames.problem = "the contact sheet cannot take the name of a frame file: " + name;
            return false;
        }
        if (sheet->write(frames.stage(name).string(), why))
            return true;
        frames.problem = "cannot write " + name + ": " + why;
        return false;
    }
    // The folder is made here rather than by outputFolder::create, so that
    // a failure is reported once, as the render's.
    std::error_code error;
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder)) {
        frames.problem = "cannot make the contact sheet's folder " + folder.string() +
                         (error ? ": " + error.message() : std::string(": not a folder"));
        return false;
    }
    outputFolder beside(folder);
    if (!sheet->write(beside.stage(name).string(), why))
        beside.problem = "cannot write " + name + ": " + why;
    if (!beside.problem.empty() || !beside.commit(name)) {
        beside.abandon();
        frames.problem = beside.problem;
        return false;
    }
    return true;
}
