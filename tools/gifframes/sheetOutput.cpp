// Where render's contact sheet is written (see sheetOutput.h).
#include "tools/gifframes/sheetOutput.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// frames.json or a frame's name, in any number of digits.
bool isFrameFileName(const std::string& name)
{
    return name == "frames.json" || isNumberedName(name, "frame-", ".png");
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

bool sheetRequest::isNamed(const std::string& name) const
{
    return !path.empty() && fs::path(path).filename().string() == name;
}

std::string sheetRequest::nameProblem(const outputFolder& frames) const
{
    if (path.empty())
        return "";
    const fs::path target(path);
    const std::string name = target.filename().string();
    if (name.empty() || name == "." || name == "..")
        return "--sheet needs a file name: " + path;
    if (isStagedName(name))
        return "the contact sheet cannot take a staged name (ending in .part): " + path;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    if (sameFolder(folder, frames.dir) && isFrameFileName(name))
        return "the contact sheet cannot take the name of a frame file: " + name;
    return "";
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
    if (sameFolder(folder, frames.dir))
        return frames.write(name, png.data(), png.size());
    // Elsewhere the sheet is an output folder of its own, the sheet its
    // marker: it goes in place once it is whole.
    outputFolder beside(folder);
    beside.owns = [&name](const std::string& other) { return other == name; };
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
