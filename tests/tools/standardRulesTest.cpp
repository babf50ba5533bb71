// The rule sets side by side on files from other encoders
// (tests/fixtures/foreign, see its make.sh), one row per file of
// standard-frames.tsv. Under the standard rules `gifframes render` must write
// the frames a browser shows, worked out from the pictures fed to the
// encoders (NAME.show-NNN.pam), with the manifest's frame count, plays and
// delays; under the gif89a rules, the frames of the GIF89a text read
// literally (gif89a-frames.tsv, NAME.gif89a-NNN.pam). Under the classic rules
// a GIF87a file is refused and every other file loads and renders: that is
// all those rules promise for such files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "tests/support/commandRun.h"
#include "tests/support/pamRead.h"
#include "tests/support/pngRead.h"
#include "tools/gifwrite/gifLzwEncoder.h"
#include "tools/gifwrite/gifWriter.h"
#include "tests/support/fileRead.h"

namespace fs = std::filesystem;

namespace {

const fs::path foreign = fs::path(SOURCE_ROOT) / "tests/fixtures/foreign";

// One line of standard-frames.tsv: the file (relative to the folder), its
// displayed frames, its plays (0 for ever), each frame's delay in ms, and
// what the file shows.
struct manifestRow {
    std::string file;
    uint32_t frames = 0;
    int64_t plays = -1;
    std::vector<int64_t> delaysMs;
    std::string what;
    std::string rules = "standard"; // the rule set the row's frames are shown by
    std::string pictures = "show";  // NAME.PICTURES-NNN.pam are its frames
};

// Test names show the file, not the row's bytes.
void PrintTo(const manifestRow& row, std::ostream* out) { *out << row.file; }

std::vector<int64_t> numbers(const std::string& list)
{
    std::vector<int64_t> out;
    std::stringstream s(list);
    for (std::string item; std::getline(s, item, ',');)
        out.push_back(std::stoll(item));
    return out;
}

// The rows of a manifest whose frames `rules` shows as NAME.PICTURES-NNN.pam.
std::vector<manifestRow> readManifest(const char* manifest = "standard-frames.tsv", const char* rules = "standard",
                                      const char* pictures = "show")
{
    std::vector<manifestRow> rows;
    std::ifstream in(foreign / manifest);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::stringstream s(line);
        for (std::string field; std::getline(s, field, '\t');)
            fields.push_back(field);
        if (fields.size() != 5) {
            rows.push_back({.file = "bad manifest line: " + line});
            continue;
        }
        rows.push_back({fields[0], uint32_t(std::stoul(fields[1])), std::stoll(fields[2]), numbers(fields[3]),
                        fields[4], rules, pictures});
    }
    return rows;
}

std::string pixelText(const uint8_t* p)
{
    char text[32];
    std::snprintf(text, sizeof text, "rgba(%u, %u, %u, %u)", p[0], p[1], p[2], p[3]);
    return text;
}

// Empty when the two pictures show the same: the same size, the same alpha
// everywhere and the same colour wherever alpha is not 0. Otherwise the
// first pixel that differs, with both values.
std::string firstDifference(const pngPicture& got, const rgbaPicture& want)
{
    if (got.width != want.width || got.height != want.height)
        return "size " + std::to_string(got.width) + "x" + std::to_string(got.height) + ", want " +
               std::to_string(want.width) + "x" + std::to_string(want.height);
    for (size_t p = 0; p < size_t(want.width) * want.height; ++p) {
        const uint8_t* g = &got.rgba[p * 4];
        const uint8_t* w = &want.rgba[p * 4];
        bool same = g[3] == w[3] && (w[3] == 0 || (g[0] == w[0] && g[1] == w[1] && g[2] == w[2]));
        if (!same)
            return "pixel " + std::to_string(p % want.width) + "," + std::to_string(p / want.width) + " is " +
                   pixelText(g) + ", want " + pixelText(w);
    }
    return "";
}

// The integer after "name": in a JSON document, each time it occurs, in order.
std::vector<int64_t> jsonIntegers(const std::string& json, const std::string& name)
{
    std::vector<int64_t> out;
    const std::string key = "\"" + name + "\":";
    for (size_t at = json.find(key); at != std::string::npos; at = json.find(key, at + key.size()))
        out.push_back(std::strtoll(json.c_str() + at + key.size(), nullptr, 10));
    return out;
}

// Empty when the delays are the same, else the first frame whose delay differs.
std::string firstDelayDifference(const std::vector<int64_t>& got, const std::vector<int64_t>& want)
{
    for (size_t f = 0; f < std::max(got.size(), want.size()); ++f) {
        auto text = [f](const std::vector<int64_t>& delays) {
            return f < delays.size() ? std::to_string(delays[f]) + " ms" : std::string("none");
        };
        if (f >= got.size() || f >= want.size() || got[f] != want[f])
            return "frame " + std::to_string(f) + ": delayMs " + text(got) + ", want " + text(want);
    }
    return "";
}

std::string frameName(uint32_t frame)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%03u.png", unsigned(frame));
    return name;
}

bool isGif87a(const fs::path& gif) { return readText(gif).rfind("GIF87a", 0) == 0; }

class ruleSets : public testing::TestWithParam<manifestRow> {
protected:
    fs::path dir;

    void SetUp() override
    {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        // A token of our own: other checkouts on the machine run the same
        // tests in the same temporary folder at the same time.
        dir = fs::path(testing::TempDir()) /
              ("standardRules-" + name + "-" + std::to_string(std::random_device()()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // `gifframes render` of the row's file into dir/out under the given rules.
    commandResult render(const std::string& rules)
    {
        return runCommand(
            GIFFRAMES_PATH,
            {"render", (foreign / GetParam().file).string(), (dir / "out").string(), "--rules", rules}, dir);
    }

    // render under the row's rules writes the row's frames, delays and plays.
    void expectRenderShowsTheRowsFrames()
    {
        const manifestRow& row = GetParam();
        SCOPED_TRACE(row.file + " under " + row.rules + ": " + row.what);
        commandResult r = render(row.rules);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string json = readText(dir / "out/frames.json");
        EXPECT_EQ(jsonIntegers(json, "frameCount"), std::vector<int64_t>{row.frames}) << json;
        EXPECT_EQ(jsonIntegers(json, "plays"), std::vector<int64_t>{row.plays}) << json;
        EXPECT_EQ(firstDelayDifference(jsonIntegers(json, "delayMs"), row.delaysMs), "");
        std::string stem = row.file.substr(0, row.file.size() - 4);
        for (uint32_t f = 0; f < row.frames; ++f) {
            const fs::path frame = dir / "out" / frameName(f);
            pngPicture got = readPngRgba(frame.string());
            ASSERT_TRUE(got.problem.empty()) << frame.filename() << ": " << got.problem;
            EXPECT_TRUE(got.storedWithAlpha()) << frame.filename() << " is not stored with its alpha";
            char show[32];
            std::snprintf(show, sizeof show, ".%s-%03u.pam", row.pictures.c_str(), unsigned(f));
            std::string difference = firstDifference(got, readPam(foreign / (stem + show)));
            EXPECT_EQ(difference, "") << "frame " << f;
        }
        EXPECT_FALSE(fs::exists(dir / "out" / frameName(row.frames))) << "more frames than the rules show";
    }
};

// The gif89a rules on the same files: their manifest and pictures.
class gif89aFraming : public ruleSets { };

} // namespace

TEST_P(ruleSets, standardRenderShowsWhatABrowserShows) { expectRenderShowsTheRowsFrames(); }

TEST_P(gif89aFraming, renderShowsTheFramesOfTheGif89aTextReadLiterally) { expectRenderShowsTheRowsFrames(); }

TEST_P(ruleSets, classicRenderRefusesGif87aAndRendersTheRest)
{
    const manifestRow& row = GetParam();
    SCOPED_TRACE(row.file + ": " + row.what);
    commandResult r = render("classic");
    if (isGif87a(foreign / row.file)) {
        EXPECT_EQ(r.status, 1) << r.err;
        return;
    }
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<int64_t> frameCount = jsonIntegers(readText(dir / "out/frames.json"), "frameCount");
    ASSERT_EQ(frameCount.size(), 1u);
    EXPECT_GE(frameCount[0], 1);
    pngPicture first = readPngRgba((dir / "out" / frameName(0)).string());
    EXPECT_TRUE(first.problem.empty()) << first.problem;
}

namespace {

std::string rowName(const testing::TestParamInfo<manifestRow>& info)
{
    std::string name = fs::path(info.param.file).stem().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(foreignFiles, ruleSets, testing::ValuesIn(readManifest()), rowName);
INSTANTIATE_TEST_SUITE_P(foreignFiles, gif89aFraming,
                         testing::ValuesIn(readManifest("gif89a-frames.tsv", "gif89a", "gif89a")), rowName);

// Each switch through the commands: a small stream of our encoder's per
// switch, rendered and described by `gifframes` under classic, standard and
// gif89a side by side. A row's outcome is render's exit status, the frames
// and delays of frames.json, the plays, the frames' size and the last
// frame's pixels (as R, G, B, W, K or '.' for transparent), then info's
// exit status and the lines both wrote to standard error.
namespace {

// Four colours: red, green, blue, white.
const std::vector<gifColor> fourColours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

char pixelLetter(const uint8_t* p)
{
    if (p[3] == 0)
        return '.';
    const struct {
        uint8_t r, g, b;
        char letter;
    } legend[] = {{255, 0, 0, 'R'}, {0, 255, 0, 'G'}, {0, 0, 255, 'B'}, {255, 255, 255, 'W'}, {0, 0, 0, 'K'}};
    for (const auto& c : legend)
        if (p[0] == c.r && p[1] == c.g && p[2] == c.b)
            return c.letter;
    return '?';
}

size_t lines(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }

std::string joinedNumbers(const std::vector<int64_t>& numbers)
{
    std::string text;
    for (int64_t n : numbers)
        text += (text.empty() ? "" : ",") + std::to_string(n);
    return text;
}

// What `gifframes render` and `info` make of `gif` under `rules`.
std::string outcome(const fs::path& dir, const fs::path& gif, const std::string& rules)
{
    const fs::path out = dir / ("out-" + rules);
    commandResult render =
        runCommand(GIFFRAMES_PATH, {"render", gif.string(), out.string(), "--rules", rules}, dir);
    commandResult info = runCommand(GIFFRAMES_PATH, {"info", gif.string(), "--rules", rules}, dir);
    std::string text = "render " + std::to_string(render.status);
    if (fs::exists(out / "frames.json")) {
        const std::string json = readText(out / "frames.json");
        const std::vector<int64_t> frames = jsonIntegers(json, "frameCount");
        const std::vector<int64_t> plays = jsonIntegers(json, "plays");
        text += ", frames " + joinedNumbers(frames) + ", delays " + joinedNumbers(jsonIntegers(json, "delayMs"));
        if (!plays.empty())
            text += ", plays " + joinedNumbers(plays);
        if (!frames.empty() && frames[0] > 0) {
            pngPicture last = readPngRgba((out / frameName(uint32_t(frames[0] - 1))).string());
            text += ", " + std::to_string(last.width) + "x" + std::to_string(last.height) + " ";
            for (size_t p = 0; p < size_t(last.width) * last.height && p < 8; ++p)
                text += pixelLetter(&last.rgba[p * 4]);
        }
    } else {
        text += ", no frames.json";
    }
    text += "; info " + std::to_string(info.status) + "; " + std::to_string(lines(render.err)) + "+" +
            std::to_string(lines(info.err)) + " lines";
    return text;
}

struct switchRow {
    const char* what;
    std::vector<uint8_t> gif;
    std::string classic, standard, gif89a;
};

gifWriter& fourColourScreen(gifWriter& w, uint16_t width, uint16_t height)
{
    return w.header().screen({.width = width, .height = height, .globalTable = fourColours});
}

std::vector<uint8_t> delays(std::initializer_list<uint16_t> hundredths)
{
    gifWriter w;
    fourColourScreen(w, 2, 1);
    uint8_t colour = 0;
    for (uint16_t delay : hundredths) {
        w.graphicControl({.delayTime = delay})
            .image({.width = 2, .height = 1}, {colour, uint8_t((colour + 1) % 4)});
        ++colour;
    }
    return w.trailer().bytes;
}

std::vector<uint8_t> twoLoopCounts(size_t secondBlock)
{
    std::vector<uint8_t> second = {1, 1, 0};
    second.resize(secondBlock, 0);
    gifWriter w;
    fourColourScreen(w, 2, 1).application("NETSCAPE", "2.0", {{1, 3, 0}}).application("NETSCAPE", "2.0", {second});
    w.graphicControl({.delayTime = 10}).image({.width = 2, .height = 1}, {0, 1});
    return w.trailer().bytes;
}

std::vector<uint8_t> cutInsideLocalTable()
{
    gifWriter w;
    fourColourScreen(w, 2, 1).image({.width = 2, .height = 1, .localTable = fourColours}, {0, 1});
    w.bytes.resize(13 + 12 + 10 + 5); // header, screen, global table, descriptor, part of the local table
    return w.bytes;
}

std::vector<uint8_t> disposal4()
{
    gifWriter w;
    fourColourScreen(w, 2, 1);
    w.graphicControl({.disposalMethod = 1, .delayTime = 10}).image({.width = 2, .height = 1}, {0, 0});
    w.graphicControl({.disposalMethod = 4, .delayTime = 10}).image({.left = 1, .width = 1, .height = 1}, {1});
    w.graphicControl({.delayTime = 10}).image({.width = 1, .height = 1}, {2});
    return w.trailer().bytes;
}

std::vector<uint8_t> noColourTable()
{
    gifWriter w;
    w.header().screen({.width = 2, .height = 1});
    w.graphicControl({.delayTime = 10}).image({.width = 2, .height = 1}, {0, 1});
    return w.trailer().bytes;
}

std::vector<uint8_t> cutInterlaced()
{
    gifWriter w;
    fourColourScreen(w, 1, 4).imageDescriptor({.width = 1, .height = 4, .interlaceFlag = 1});
    return w.imageData(2, gifLzwEncode({0, 2}, {.minimumCodeSize = 2})).trailer().bytes; // rows 0 and 2 of 4
}

std::vector<uint8_t> imageOnEmptyScreen(uint16_t screenSide, uint16_t imageSide)
{
    gifWriter w;
    fourColourScreen(w, screenSide, screenSide);
    w.image({.width = imageSide, .height = imageSide}, std::vector<uint8_t>(size_t(imageSide) * imageSide, 2));
    return w.trailer().bytes;
}

std::vector<switchRow> switchRows()
{
    return {
        {"everyImageIsAFrame: delays 20, 0, 20, 20", delays({20, 0, 20, 20}),
         "render 0, frames 4, delays 200,100,200,200, 2x1 WR; info 0; 0+0 lines",
         "render 0, frames 4, delays 200,0,200,200, plays 1, 2x1 WR; info 0; 0+0 lines",
         "render 0, frames 3, delays 200,200,200, plays 1, 2x1 WR; info 0; 0+0 lines"},
        {"lastLoopExtensionWins: loop counts 3 then 1", twoLoopCounts(3),
         "render 0, frames 1, delays 100, 2x1 RG; info 0; 0+0 lines",
         "render 0, frames 1, delays 100, plays 2, 2x1 RG; info 0; 0+0 lines",
         "render 0, frames 1, delays 100, plays 2, 2x1 RG; info 0; 0+0 lines"},
        {"loopNeedsThreeByteBlock: loop counts 3 then 1 in a 5-byte sub-block", twoLoopCounts(5),
         "render 0, frames 1, delays 100, 2x1 RG; info 0; 0+0 lines",
         "render 0, frames 1, delays 100, plays 4, 2x1 RG; info 0; 0+0 lines",
         "render 0, frames 1, delays 100, plays 4, 2x1 RG; info 0; 0+0 lines"},
        {"cutImageIsAFrame: the stream ends inside the local colour table", cutInsideLocalTable(),
         "render 1, frames 0, delays ; info 1; 1+1 lines",
         "render 0, frames 1, delays 0, plays 1, 2x1 ..; info 0; 0+2 lines",
         "render 0, frames 1, delays 0, plays 1, 2x1 ..; info 0; 0+2 lines"},
        {"disposal4RestoresPrevious: red, green over its right half with disposal 4, blue over its left half",
         disposal4(), "render 0, frames 3, delays 100,100,100, 2x1 BR; info 0; 0+0 lines",
         "render 0, frames 3, delays 100,100,100, plays 1, 2x1 BR; info 0; 0+0 lines",
         "render 0, frames 3, delays 100,100,100, plays 1, 2x1 BR; info 0; 0+0 lines"},
        {"noTableDrawsBlack: no global and no local table", noColourTable(),
         "render 1, frames 1, delays 0, 0x0 ; info 0; 0+0 lines",
         "render 0, frames 1, delays 100, plays 1, 2x1 KK; info 0; 0+0 lines",
         "render 0, frames 1, delays 100, plays 1, 2x1 KK; info 0; 0+0 lines"},
        {"fillsCutInterlacedFirstImage: rows 0 (red) and 2 (blue) of a 1 x 4 interlaced image", cutInterlaced(),
         "render 0, frames 1, delays 100, 1x4 KKKK; info 0; 1+0 lines",
         "render 0, frames 1, delays 0, plays 1, 1x4 RRBB; info 0; 0+1 lines",
         "render 0, frames 1, delays 0, plays 1, 1x4 RRBB; info 0; 0+1 lines"},
        {"canvasGrowsToFirstImage: a 0 x 0 screen with a 3 x 3 image", imageOnEmptyScreen(0, 3),
         "render 1, no frames.json; info 0; 1+0 lines",
         "render 0, frames 1, delays 0, plays 1, 3x3 BBBBBBBB; info 0; 0+0 lines",
         "render 0, frames 1, delays 0, plays 1, 3x3 BBBBBBBB; info 0; 0+0 lines"},
        {"the canvas limit: a 9000 x 9000 screen, one warning and no frames", imageOnEmptyScreen(9000, 1),
         "render 1, no frames.json; info 0; 1+0 lines", "render 1, no frames.json; info 1; 1+1 lines",
         "render 1, no frames.json; info 1; 1+1 lines"},
    };
}

} // namespace

TEST(switchesThroughTheCommands, eachSwitchUnderEveryRuleSet)
{
    const fs::path dir = fs::path(testing::TempDir()) / ("switchRows-" + std::to_string(std::random_device()()));
    fs::create_directories(dir);
    for (const switchRow& row : switchRows()) {
        SCOPED_TRACE(row.what);
        const fs::path gif = dir / "row.gif";
        std::ofstream(gif, std::ios::binary)
            .write(reinterpret_cast<const char*>(row.gif.data()), std::streamsize(row.gif.size()));
        EXPECT_EQ(outcome(dir, gif, "classic"), row.classic);
        EXPECT_EQ(outcome(dir, gif, "standard"), row.standard);
        EXPECT_EQ(outcome(dir, gif, "gif89a"), row.gif89a);
        fs::remove_all(dir / "out-classic");
        fs::remove_all(dir / "out-standard");
        fs::remove_all(dir / "out-gif89a");
    }
    fs::remove_all(dir);
}
