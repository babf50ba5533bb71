// Where render's contact sheet is written (see sheetOutput.h).
#include "tools/gifframes/sheetOutput.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// frames.json or a frame's name, in any number of digits.
bool isFrameFileName(const std::string& name)
{
    // The digits may be of any number because an index too wide for the usual padding still names
    // a frame.
    return name == "frames.json" || isNumberedName(name, "frame-", ".png");
}

// Both paths are resolved first, so "." and the full name of the current folder compare equal, and
// a folder that does not exist yet raises no error. If either cannot be resolved, the two count as
// different.
bool sameFolder(const fs::path& a, const fs::path& b)
{
    std::error_code errorA, errorB;
    const fs::path canonicalA = fs::weakly_canonical(a, errorA), canonicalB = fs::weakly_canonical(b, errorB);
    return !errorA && !errorB && canonicalA == canonicalB;
}

} // namespace

// Both handlers write into this object, so it must stay where it is for as long as `line` may call
// them.
void sheetRequest::addOptions(commandLine& line)
{
    line.option("--sheet", "the name of a PNG file to write", [this](const std::string& value) {
        path = value;
        return !value.empty();
    });
    line.option("--thumb", "WxH, each side a whole number from 1 to " + std::to_string(largestSheetSide),
                [this](const std::string& value) {
                    // Splits at the first x: "320x200" gives 320 and 200, while a value without an
                    // x is refused.
                    const size_t x = value.find('x');
                    return x != std::string::npos &&
                           parseWholeIn(value.substr(0, x), int32_t(1), largestSheetSide, thumbWidth) &&
                           parseWholeIn(value.substr(x + 1), int32_t(1), largestSheetSide, thumbHeight);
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
    // A path ending in a separator, such as "out/", has an empty file name and is refused here.
    if (name.empty() || name == "." || name == "..")
        return "--sheet needs a file name: " + path;
    if (isStagedName(name))
        return "the contact sheet cannot take a staged name (ending in .part): " + path;
    // A bare name such as sheet.png has no parent path; "." stands for its folder so that it can
    // be compared.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    if (!frames.streaming && sameFolder(folder, frames.dir) && isFrameFileName(name))
        return "the contact sheet cannot take the name of a frame file: " + name;
    return "";
}

bool sheetRequest::begin(int32_t frameCount, int32_t frameWidth, int32_t frameHeight, int32_t longestDelayMs,
                         bool withAlpha)
{
    // Nothing to draw counts as success and leaves `sheet` null, which add and write take as
    // nothing to do. The test also keeps zero out of the divisions below.
    if (path.empty() || frameCount <= 0 || frameWidth <= 0 || frameHeight <= 0)
        return true;
    // Measured once from the last index and the longest delay, so every width tried below is laid
    // out with the same label.
    const int32_t label = labelWidth(sheetLabel(frameCount - 1, std::max(longestDelayMs, 0)));
    // The thumbnail `width` pixels wide, its height in proportion.
    auto heightFor = [&](int32_t width) {
        // The product is taken in 64 bits, as two large sides would overflow 32. A 500 x 3 frame
        // at width 100 gives 0, raised to 1.
        return std::max<int32_t>(1, int32_t(int64_t(frameHeight) * width / frameWidth));
    };
    auto layoutFor = [&](int32_t width) { return layOutSheet(frameCount, width, heightFor(width), label); };
    int32_t width = frameWidth;
    if (thumbWidth > 0) {
        // The last bound is the width at which the height reaches thumbHeight. A 640 x 480 frame
        // with --thumb 200x100 gets min(640, 200, 133) = 133, and so a height of 99.
        width = std::min({frameWidth, thumbWidth, int32_t(int64_t(thumbHeight) * frameWidth / frameHeight)});
        width = std::max(width, 1);
    } else {
        auto fits = [&](int32_t w) {
            const sheetLayout l = layoutFor(w);
            // A layout without a positive width is one that could not be made, and would otherwise
            // pass as small enough.
            return l.width > 0 && l.width <= largestSheetSide && l.height <= largestSheetSide;
        };
        // The search below takes fits(1) as given and would end at width 1 without ever testing
        // it.
        if (!fits(1)) {
            problem = "a contact sheet of " + std::to_string(frameCount) + " frames does not fit in " +
                      std::to_string(largestSheetSide) + " x " + std::to_string(largestSheetSide) +
                      " pixels even with the smallest thumbnails; give --thumb WxH or --max-frames N";
            return false;
        }
        // The widest thumbnail that fits: fits(low) holds, fits(high + 1) does not.
        int32_t low = 1, high = frameWidth;
        while (low < high) {
            // Rounded up so that the range always shrinks: with low 4 and high 5 the middle is 5,
            // where 4 would set low to itself forever.
            const int32_t middle = low + (high - low + 1) / 2;
            if (fits(middle))
                low = middle;
            else
                high = middle - 1;
        }
        width = low;
    }
    const sheetLayout layout = layoutFor(width);
    // Only a width from --thumb can fail here, since the search has already seen its own width
    // laid out. largestSheetSide does not bound the sheet in that case.
    if (layout.width <= 0) {
        problem = "the contact sheet of " + std::to_string(frameCount) + " thumbnails of " +
                  std::to_string(width) + " x " + std::to_string(heightFor(width)) +
                  " pixels would be too large; give a smaller --thumb";
        return false;
    }
    sheet = std::make_unique<contactSheet>(frameCount, width, heightFor(width), longestDelayMs, withAlpha);
    return true;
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
    // Encoded before any folder is opened, so a failure here leaves nothing staged.
    if (!sheet->encode(png, why)) {
        frames.problem = "cannot write " + name + ": " + why;
        return false;
    }
    // No commit here: the sheet is one more file of `frames`, whose caller commits them together.
    if (!frames.streaming && sameFolder(folder, frames.dir))
        return frames.write(name, png.data(), png.size());
    // Elsewhere the sheet is an output folder of its own, the sheet its
    // marker: it goes in place once it is whole.
    outputFolder beside(folder);
    // The test holds a reference to `name`, which is declared before `beside` and so outlives it.
    beside.owns = [&name](const std::string& other) { return other == name; };
    if (!beside.open()) {
        frames.problem = folder.string() + ": " + beside.problem;
        return false;
    }
    // The commit is tried only after a complete write, and a failure of either abandons what was
    // staged.
    if (!beside.write(name, png.data(), png.size()) || !beside.commit(name)) {
        beside.abandon();
        frames.problem = beside.problem;
        return false;
    }
    return true;
}
