// The API tests' shared helpers.
#include "tests/api/apiFixtures.h"
#include "tests/support/fileRead.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

fs::path foreignFolder() { return fs::path(SOURCE_ROOT) / "tests/fixtures/foreign"; }

// The extension is compared exactly, so a name ending in .GIF is passed over.
std::vector<std::string> foreignGifs()
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(foreignFolder()))
        if (entry.is_regular_file() && entry.path().extension() == ".gif")
            names.push_back(entry.path().lexically_relative(foreignFolder()).string());
    // A directory iterator promises no order, so sorting keeps the list the same from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::uint8_t> fileBytes(const fs::path& path) { return readBytes(path); }

const char* rulesName(pellandor::rules rules)
{
    switch (rules) {
    case pellandor::rules::classic:
        return "classic";
    case pellandor::rules::gif89a:
        return "gif89a";
    // The standard rules leave the switch for the return below, which also serves a value that is
    // none of the enumerators.
    case pellandor::rules::standard:
        break;
    }
    return "standard";
}

void pellandor::PrintTo(rules rules, std::ostream* out) { *out << rulesName(rules); }

std::string testName(const std::string& text)
{
    std::string name = text;
    // The cast is needed because isalnum is undefined for a negative char. "a 5-byte header"
    // becomes a_5_byte_header, and texts that differ only in punctuation end up with one name.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

std::vector<pellandor::frame> framesOf(const std::vector<std::uint8_t>& bytes, pellandor::rules rules)
{
    pellandor::frameReader reader(bytes.data(), bytes.size(), rules);
    std::vector<pellandor::frame> frames;
    // One frame is reused for each read and copied into the list. The loop stops at the first read
    // that gives no frame, and the list alone does not say why it stopped.
    pellandor::frame f{};
    while (reader.next(f))
        frames.push_back(f);
    return frames;
}

std::string firstFrameDifference(const std::vector<pellandor::frame>& got,
                                 const std::vector<pellandor::frame>& want)
{
    // The sizes are settled first, since the loop below indexes got by the length of want.
    if (got.size() != want.size())
        return std::to_string(got.size()) + " frames, want " + std::to_string(want.size());
    for (size_t f = 0; f < want.size(); ++f) {
        if (got[f].delayMs != want[f].delayMs)
            return "frame " + std::to_string(f) + ": delay " + std::to_string(got[f].delayMs) + " ms, want " +
                   std::to_string(want[f].delayMs);
        if (got[f].rgba != want[f].rgba)
            return "frame " + std::to_string(f) + ": pixels differ";
    }
    return "";
}
