// The API's frames are the tool's: on every foreign fixture, under every rule
// set, loadAnimation gives exactly the frames `gifframes render` writes
// (classic: its RGB PNGs over white, opaque; standard and gif89a: its RGBA
// PNGs), with the same delays and plays, and loads exactly when render does.
// Under the standard rules the frames are also what a browser shows
// (NAME.show-NNN.pam), under gif89a those of the GIF89a text read literally
// (NAME.gif89a-NNN.pam).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <tuple>

#include "tests/api/apiFixtures.h"
#include "tests/support/commandRun.h"
#include "tests/support/pamRead.h"
#include "tests/support/pngRead.h"
#include "tests/support/scratchFolder.h"
#include "tests/support/fileRead.h"

namespace fs = std::filesystem;
using pellandor::rules;

namespace {

// The integer after "name": in a JSON document, each time it occurs, in order.
std::vector<std::int64_t> jsonIntegers(const std::string& json, const std::string& name)
{
    std::vector<std::int64_t> out;
    const std::string key = "\"" + name + "\":";
    for (size_t at = json.find(key); at != std::string::npos; at = json.find(key, at + key.size()))
        out.push_back(std::strtoll(json.c_str() + at + key.size(), nullptr, 10));
    return out;
}

std::string numbered(const char* pattern, size_t number)
{
    char name[64];
    std::snprintf(name, sizeof name, pattern, unsigned(number));
    return name;
}

// render's frames as the API would give them: the PNGs in order (render
// numbers a classic frame by its slot and skips one never built), each
// with its delay from frames.json.
std::vector<pellandor::frame> renderedFrames(const fs::path& out, std::int32_t& width, std::int32_t& height)
{
    const std::string json = readText(out / "frames.json");
    const std::vector<std::int64_t> delays = jsonIntegers(json, "delayMs");
    std::vector<pellandor::frame> frames;
    for (size_t slot = 0; slot < delays.size(); ++slot) {
        const fs::path file = out / numbered("frame-%03u.png", slot);
        if (!fs::exists(file))
            continue;
        pngPicture picture = readPngRgba(file.string());
        EXPECT_EQ(picture.problem, "") << file;
        width = std::int32_t(picture.width);
        height = std::int32_t(picture.height);
        frames.push_back({std::move(picture.rgba), std::int32_t(delays[slot])});
    }
    return frames;
}

class renderMatch : public testing::TestWithParam<std::tuple<std::string, rules>> { };

} // namespace

TEST_P(renderMatch, loadAnimationGivesRendersFrames)
{
    const auto& [file, ruleSet] = GetParam();
    const fs::path gif = foreignFolder() / file;
    const fs::path out = scratchFolder() / ("api-" + testName(file) + "-" + rulesName(ruleSet));
    fs::remove_all(out);
    commandResult rendered = runCommand(
        GIFFRAMES_PATH, {"render", gif.string(), out.string(), "--rules", rulesName(ruleSet)}, scratchFolder());

    pellandor::animation a = pellandor::loadAnimation(gif.string(), ruleSet);
    ASSERT_EQ(a.ok, rendered.status == 0) << rendered.err << "\nwarnings: " << testing::PrintToString(a.warnings);
    if (!a.ok) {
        EXPECT_FALSE(a.warnings.empty()) << "a failure says why";
        return;
    }
    std::int32_t width = 0, height = 0;
    EXPECT_EQ(firstFrameDifference(a.frames, renderedFrames(out, width, height)), "");
    EXPECT_EQ(a.width, width);
    EXPECT_EQ(a.height, height);
    const std::vector<std::int64_t> plays = jsonIntegers(readText(out / "frames.json"), "plays");
    EXPECT_EQ(std::vector<std::int64_t>{a.plays},
              ruleSet != rules::classic ? plays : std::vector<std::int64_t>{0});
    fs::remove_all(out);

    if (ruleSet == rules::classic)
        return;
    const std::string stem = gif.string().substr(0, gif.string().size() - 4);
    const char* const pictures = ruleSet == rules::gif89a ? ".gif89a-%03u.pam" : ".show-%03u.pam";
    for (size_t f = 0; f < a.frames.size(); ++f) {
        const fs::path show = stem + numbered(pictures, f);
        ASSERT_TRUE(fs::exists(show)) << "frame " << f << " has no browser picture";
        const rgbaPicture browser = readPam(show);
        ASSERT_EQ(browser.width * browser.height, std::uint32_t(a.width * a.height));
        // Where the browser shows the page, only alpha counts.
        const std::vector<std::uint8_t>& rgba = a.frames[f].rgba;
        for (size_t p = 0; p < browser.rgba.size(); p += 4) {
            const bool shown = browser.rgba[p + 3] != 0;
            const bool same = rgba[p + 3] == browser.rgba[p + 3] &&
                              (!shown || std::equal(&rgba[p], &rgba[p + 3], &browser.rgba[p]));
            ASSERT_TRUE(same) << "frame " << f << " pixel " << p / 4 << " differs from the browser's";
        }
    }
    EXPECT_FALSE(fs::exists(stem + numbered(pictures, a.frames.size()))) << "fewer frames than a browser";
}

INSTANTIATE_TEST_SUITE_P(foreignFiles, renderMatch,
                         testing::Combine(testing::ValuesIn(foreignGifs()),
                                          testing::Values(rules::standard, rules::classic, rules::gif89a)),
                         [](const testing::TestParamInfo<renderMatch::ParamType>& info) {
                             return testName(std::get<0>(info.param)) + "_" + rulesName(std::get<1>(info.param));
                         });
