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

void sheetRequest::addOption(commandLine& line)
{
    line.option("--sheet", "the name of a PNG file to write", [this](const std::string& value) {
        path = value;
        return !value.empty();
    });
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
    std::vector<uint8_t> png;
    if (!sheet->encode(png, why)) {
        frames.problem = "cannot write " + name + ": " + why;
        return false;
    }
    if (sameFolder(folder, frames.dir)) {
        if (isFrameFileName(name)) {
            frames.problem = "the contact sheet cannot take the name of a frame file: " + name;
            return false;
        }
        return frames.write(name, png.data(), png.size());
    }
    // Elsewhere the sheet is an output folder of its own, the sheet its
    // marker: it goes in place once it is whole.
    outputFolder beside(folder);
    if (!beside.open()) {
        frames.problem = folder.string() + ": " + beside.problem;
        return false;
    }
    if (!beside.write(name, png.data(), png.size()) || !beside.commit(name)) {
        beside.abandon();
        frames.problem = beside.problem;
        return false;
    }
    return true;
}
