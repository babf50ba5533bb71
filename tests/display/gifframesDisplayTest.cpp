// `gifframes render` and `gifframes animate`, run as the built program: exit
// status, the messages, frames.json, the PNG pixels, and the pass report.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/display/displayFixtures.h"
#include "tests/support/pngRead.h"
#include "tests/support/fileRead.h"

namespace fs = std::filesystem;

namespace {

struct runResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the program through the shell with both output streams sent to files, then reads them back.
// The arguments are pasted into the command line as they are, so spaces separate them. Because
// standard error is a file and not a terminal, tests can expect it to be empty after a successful
// run.
runResult runGifframes(const std::string& arguments)
{
    fs::path folder = testTempFolder();
    std::string out = (folder / "stdout.txt").string(), err = (folder / "stderr.txt").string();
    std::string command = std::string(GIFFRAMES_PATH) + " " + arguments + " >" + out + " 2>" + err;
    int raw = std::system(command.c_str());
    runResult result;
    // std::system returns a wait status, not the exit code, so it has to be decoded. The status
    // stays -1 if the command did not end by exiting, which matches none of the codes the tests
    // expect.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream o(out), e(err);
    std::stringstream os, es;
    os << o.rdbuf();
    es << e.rdbuf();
    result.out = os.str();
    result.err = es.str();
    return result;
}

// An 8-bit RGB PNG as rows of 0x00RRGGBB.
struct pngImage {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    // Row by row from the top left, with no range check. Tests assert the width before calling it,
    // which also stops them when readPng returned an empty image.
    uint32_t at(uint32_t x, uint32_t y) const { return pixels[y * width + x]; }
};

// Reads through RGBA and drops the alpha byte, after checking that the file itself stores colour
// without alpha. An unreadable file records no failure here: it comes back as 0 by 0 and fails the
// caller's size assertion.
pngImage readPng(const fs::path& path)
{
    pngImage image;
    pngPicture picture = readPngRgba(path.string());
    if (!picture.problem.empty())
        return image;
    // The format checked is the one stored in the file. The decoded pixels are RGBA whatever the
    // file holds, so they could not show this.
    EXPECT_EQ(picture.storedFormat & PNG_FORMAT_FLAG_ALPHA, 0u);
    EXPECT_EQ(picture.storedFormat & PNG_FORMAT_FLAG_COLOR, PNG_FORMAT_FLAG_COLOR);
    image.width = picture.width;
    image.height = picture.height;
    // Adding 3 to i, rather than subtracting it from the size, keeps the unsigned arithmetic from
    // wrapping when there are no bytes.
    for (size_t i = 0; i + 3 < picture.rgba.size(); i += 4)
        image.pixels.push_back(uint32_t(picture.rgba[i]) << 16 | uint32_t(picture.rgba[i + 1]) << 8 |
                               picture.rgba[i + 2]);
    return image;
}

// Two 2 x 1 frames: red with a transparent right pixel (the background
// index, so the backdrop shows) for 100 ms, then green and blue for 50 ms.
std::vector<uint8_t> twoFrames()
{
    // Delays are stored in hundredths of a second, so 5 means 50 ms. The first image stores 0, and
    // the 100 ms expected for it in the classic tests is what those rules put in place of a zero
    // delay.
    return gifWriter()
        .header()
        .screen({.width = 2, .height = 1, .globalTable = testPalette(), .backgroundIndex = 3})
        .graphicControl({.transparencyFlag = 1, .delayTime = 0, .transparentIndex = 3})
        .image({.width = 2, .height = 1}, {0, 3})
        .graphicControl({.delayTime = 5})
        .image({.width = 2, .height = 1}, {1, 2})
        .trailer()
        .bytes;
}

} // namespace

TEST(gifframesRender, writesEveryBuiltFrameAndTheIndex)
{
    std::string gif = writeTempGif(twoFrames());
    fs::path out = fs::path(gif).parent_path() / "frames";
    runResult run = runGifframes("render " + gif + " " + out.string() +
                                 " --zoom 2 --at 3,1 --backdrop 102030 --rules classic");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readText(out / "frames.json"), "{\n"
                                             "  \"frameCount\": 2,\n"
                                             "  \"result\": 1,\n"
                                             "  \"frames\": [\n"
                                             "    {\n"
                                             "      \"index\": 0,\n"
                                             "      \"built\": true,\n"
                                             "      \"delayMs\": 100\n"
                                             "    },\n"
                                             "    {\n"
                                             "      \"index\": 1,\n"
                                             "      \"built\": true,\n"
                                             "      \"delayMs\": 50\n"
                                             "    }\n"
                                             "  ]\n"
                                             "}\n");
    pngImage first = readPng(out / "frame-000.png");
    ASSERT_EQ(first.width, 4u);
    ASSERT_EQ(first.height, 2u);
    for (uint32_t y = 0; y < 2; ++y) {
        EXPECT_EQ(first.at(0, y), 0xFF0000u);
        EXPECT_EQ(first.at(1, y), 0xFF0000u);
        EXPECT_EQ(first.at(2, y), 0x102030u); // transparent: the backdrop
        EXPECT_EQ(first.at(3, y), 0x102030u);
    }
    pngImage second = readPng(out / "frame-001.png");
    ASSERT_EQ(second.width, 4u);
    EXPECT_EQ(second.at(1, 1), 0x00FF00u);
    EXPECT_EQ(second.at(2, 0), 0x0000FFu);
    for (const fs::directory_entry& entry : fs::directory_iterator(out))
        EXPECT_EQ(entry.path().extension() == ".part", false) << entry.path();
}

TEST(gifframesRender, failuresAndBadUsage)
{
    std::string gif = writeTempGif(twoFrames());
    fs::path folder = fs::path(gif).parent_path();

    // A missing file: the one line every command gives for it, status 1,
    // and no output folder made.
    runResult missing = runGifframes("render " + (folder / "none.gif").string() + " " + (folder / "m").string() +
                                     " --rules classic");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "gifframes: " + (folder / "none.gif").string() + ": no such file\n");
    EXPECT_FALSE(fs::exists(folder / "m"));

    // Output that cannot be written leaves nothing that looks complete.
    std::ofstream(folder / "plainFile") << "x";
    runResult blocked = runGifframes("render " + gif + " " + (folder / "plainFile").string() + " --rules classic");
    EXPECT_EQ(blocked.status, 1);
    EXPECT_FALSE(fs::exists(folder / "plainFile" / "frames.json"));

    for (const std::string& arguments :
         {std::string("render"), "render " + gif, "render " + gif + " d --zoom", "render " + gif + " d --at 3",
          "render " + gif + " d --backdrop 12345", "render " + gif + " d --bogus", "animate " + gif,
          "animate " + gif + " --ticks -1"}) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(runGifframes(arguments).status, 2);
    }
}

TEST(gifframesAnimate, reportsEveryPass)
{
    // 50 ms frames against 100 ms passes: one frame on per pass.
    std::string gif = writeTempGif(twoFrames());
    runResult run = runGifframes("animate " + gif + " --ticks 5 --zoom 2 --at 1,1 --rules classic");
    EXPECT_EQ(run.status, 0) << run.err;
    // Pass 0 paints nothing and pass 1 paints frame 0, still without moving on. From then on each
    // pass advances by one frame and wraps after the last, so a 50 ms delay does not make a 100 ms
    // pass skip a frame.
    EXPECT_EQ(run.out, "pass 0: frame 0, paint no\n"
                       "pass 1: frame 0, paint yes\n"
                       "pass 2: frame 1, paint yes\n"
                       "pass 3: frame 0, paint yes\n"
                       "pass 4: frame 1, paint yes\n");
}

namespace {

// An 8-bit RGBA PNG as 0xRRGGBBAA values.
std::vector<uint32_t> readRgbaPng(const fs::path& path, uint32_t& width, uint32_t& height)
{
    // libpng's simplified reader needs a zeroed structure with its version set before the first
    // call. On failure the result is empty and width and height keep the caller's values, which
    // the caller sets to 0 so that its size assertions fail before any pixel is read.
    png_image reader{};
    reader.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&reader, path.c_str()))
        return {};
    // This has to come before the next line, which replaces the format found in the file with the
    // one wanted for decoding.
    EXPECT_EQ(reader.format & PNG_FORMAT_FLAG_ALPHA, PNG_FORMAT_FLAG_ALPHA);
    reader.format = PNG_FORMAT_RGBA;
    // PNG_IMAGE_SIZE works from the format field, so the buffer can be sized only after RGBA has
    // been chosen. The stride of 0 passed below means rows packed without gaps.
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(reader));
    if (!png_image_finish_read(&reader, nullptr, bytes.data(), 0, nullptr))
        return {};
    width = reader.width;
    height = reader.height;
    std::vector<uint32_t> pixels;
    // Red goes in the top byte and alpha in the lowest, so opaque red is 0xFF0000FF and a fully
    // transparent black pixel is 0.
    for (size_t i = 0; i + 3 < bytes.size(); i += 4)
        pixels.push_back(uint32_t(bytes[i]) << 24 | uint32_t(bytes[i + 1]) << 16 | uint32_t(bytes[i + 2]) << 8 |
                         bytes[i + 3]);
    return pixels;
}

// A 2 x 1 screen: red beside a transparent pixel for 100 ms, then green over
// the left pixel for 50 ms, then a 1 x 1 blue over it shown at once with it
// (delay 0 and last).
std::vector<uint8_t> transparentRightPixel()
{
    // The second image has no graphic control and so no delay of its own; the expected index
    // groups it with the third as one displayed frame of 50 ms. Both are one pixel wide, so the
    // right pixel stays as the first image left it. The background index is 0, the red entry, so
    // painting the background there would show as red.
    return gifWriter()
        .header()
        .screen({.width = 2, .height = 1, .globalTable = testPalette(), .backgroundIndex = 0})
        .graphicControl({.transparencyFlag = 1, .delayTime = 10, .transparentIndex = 3})
        .image({.width = 2, .height = 1}, {0, 3})
        .image({.width = 1, .height = 1}, {1})
        .graphicControl({.delayTime = 5})
        .image({.width = 1, .height = 1}, {2})
        .trailer()
        .bytes;
}

// frames.json as render writes it for the standard rules: one frame per
// {delayMs, images}.
std::string standardFramesJson(const std::vector<std::pair<int, std::vector<int>>>& frames)
{
    std::string text = "{\n  \"frameCount\": " + std::to_string(frames.size()) +
                       ",\n  \"result\": 1,\n  \"plays\": 1,\n  \"frames\": [\n";
    for (size_t k = 0; k < frames.size(); ++k) {
        text += "    {\n      \"index\": " + std::to_string(k) +
                ",\n      \"delayMs\": " + std::to_string(frames[k].first) + ",\n      \"images\": [\n";
        for (size_t i = 0; i < frames[k].second.size(); ++i)
            text += "        " + std::to_string(frames[k].second[i]) +
                    (i + 1 < frames[k].second.size() ? ",\n" : "\n");
        text += std::string("      ]\n    }") + (k + 1 < frames.size() ? ",\n" : "\n");
    }
    return text + "  ]\n}\n";
}

} // namespace

// Standard: every image a frame, its delay as the file gives it (the image
// without a graphic control: 0). gif89a: that image shown with the next.
TEST(gifframesRender, standardWritesEachDisplayedFrameAsRgba)
{
    std::string gif = writeTempGif(transparentRightPixel());
    const std::vector<std::pair<int, std::vector<int>>> everyImage = {{100, {0}}, {0, {1}}, {50, {2}}};
    const std::vector<std::pair<int, std::vector<int>>> combined = {{100, {0}}, {50, {1, 2}}};
    const std::vector<uint32_t> everyLeft = {0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu};
    const std::vector<uint32_t> combinedLeft = {0xFF0000FFu, 0x0000FFFFu};
    const struct {
        std::string options;
        uint32_t right; // the transparent right pixel in every frame
        bool gif89a;
    } cases[] = {{"", 0x00000000u, false},
                 {" --rules standard --zoom 2", 0x00000000u, false},
                 {" --backdrop 102030", 0x102030FFu, false},
                 {" --rules gif89a", 0x00000000u, true},
                 {" --rules gif89a --zoom 2", 0x00000000u, true},
                 {" --rules gif89a --backdrop 102030", 0x102030FFu, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        fs::path out = fs::path(gif).parent_path() / "standard";
        fs::remove_all(out);
        runResult run = runGifframes("render " + gif + " " + out.string() + c.options);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(readText(out / "frames.json"), standardFramesJson(c.gif89a ? combined : everyImage));
        const uint32_t zoom = c.options.find("--zoom 2") != std::string::npos ? 2 : 1;
        const std::vector<uint32_t>& left = c.gif89a ? combinedLeft : everyLeft;
        for (uint32_t frame = 0; frame < left.size(); ++frame) {
            uint32_t width = 0, height = 0;
            std::vector<uint32_t> pixels =
                readRgbaPng(out / ("frame-00" + std::to_string(frame) + ".png"), width, height);
            ASSERT_EQ(width, 2 * zoom);
            ASSERT_EQ(height, zoom);
            EXPECT_EQ(pixels[0], left[frame]);
            EXPECT_EQ(pixels[width - 1], c.right);
        }
    }
}

// The sheet goes to a folder of its own, which the test does not create, so the program has to
// make it. The frames read back from disk serve as the expected pictures.
TEST(gifframesRender, sheetHoldsEveryFrameAsWrittenWithItsLabel)
{
    std::string gif = writeTempGif(twoFrames());
    fs::path folder = fs::path(gif).parent_path();
    fs::path out = folder / "frames", sheetFolder = folder / "sheets";
    runResult run = runGifframes("render " + gif + " " + out.string() + " --rules classic --zoom 2 --sheet " +
                                 (sheetFolder / "two.png").string() + " --backdrop 102030");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, ""); // standard error is a file: no progress line
    // Two 4 x 2 frames under labels up to "1 100ms" (28 pixels wide, 5 high,
    // 2 below the picture): cells 28 x 9, one column, 4-pixel gaps.
    pngImage sheet = readPng(sheetFolder / "two.png");
    // Width is 4 + 28 + 4 = 36; height is 4 + 9 + 4 + 9 + 4 = 30.
    ASSERT_EQ(sheet.width, 36u);
    ASSERT_EQ(sheet.height, 30u);
    const uint32_t background = 0x404040;
    for (uint32_t g = 0; g < 2; ++g) {
        SCOPED_TRACE(g);
        pngImage frame = readPng(out / ("frame-00" + std::to_string(g) + ".png"));
        ASSERT_EQ(frame.width, 4u);
        // One cell and one gap make 13 rows, so the cells start at rows 4 and 17. Within a cell
        // the picture takes rows 0 and 1, and the label rows 4 to 8.
        const uint32_t top = 4 + 13 * g;
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t x = 0; x < 4; ++x)
                EXPECT_EQ(sheet.at(4 + x, top + y), frame.at(x, y)) << x << "," << y;
        // Counts label pixels that differ from the background, out of 28 by 5. A low threshold
        // shows that text was drawn without tying the test to the shape of the glyphs.
        uint32_t ink = 0;
        for (uint32_t y = top + 4; y < top + 9; ++y)
            for (uint32_t x = 4; x < 32; ++x)
                ink += sheet.at(x, y) != background;
        EXPECT_GT(ink, 10u);
        // The picture is 4 wide in a cell of 28 and sits at its left edge, so columns 8 to 35 of
        // its top row must be plain background.
        for (uint32_t x = 8; x < 36; ++x) // beside the picture: nothing
            EXPECT_EQ(sheet.at(x, top), background) << x;
    }
    for (const fs::path& dir : {out, sheetFolder})
        for (const fs::directory_entry& entry : fs::directory_iterator(dir))
            EXPECT_NE(entry.path().extension(), ".part") << entry.path();
    // The sheet must be the only entry in its folder. A default-constructed directory_iterator is
    // the end of the range.
    EXPECT_EQ(std::distance(fs::directory_iterator(sheetFolder), fs::directory_iterator()), 1);
}

TEST(gifframesRender, sheetInTheOutputFolderGoesInWithTheFramesOrNotAtAll)
{
    std::string gif = writeTempGif(twoFrames());
    fs::path out = fs::path(gif).parent_path() / "frames";
    // Under standard rules the sheet is RGBA and its longest label "1 50ms"
    // (the file's delay) is narrower than classic's "1 100ms".
    const struct {
        std::string rules;
        uint32_t width;
        bool alpha;
    } cases[] = {{"classic", 36, false}, {"standard", 32, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rules);
        fs::remove_all(out);
        runResult run = runGifframes("render " + gif + " " + out.string() + " --rules " + c.rules + " --sheet " +
                                     (out / "sheet.png").string());
        EXPECT_EQ(run.status, 0) << run.err;
        // Read with readPngRgba directly, because readPng expects a file without alpha and the
        // standard sheet has it.
        pngPicture sheet = readPngRgba((out / "sheet.png").string());
        EXPECT_EQ(sheet.width, c.width);
        EXPECT_EQ((sheet.storedFormat & PNG_FORMAT_FLAG_ALPHA) != 0, c.alpha);
        EXPECT_TRUE(fs::exists(out / "frames.json"));
    }
    runResult run;

    // A sheet that would take a frame file's name: nothing is written.
    fs::path other = fs::path(gif).parent_path() / "other";
    for (const char* name : {"frames.json", "frame-001.png"}) {
        SCOPED_TRACE(name);
        run = runGifframes("render " + gif + " " + other.string() + " --sheet " + (other / name).string());
        // The command line is well formed, so a name clash gives status 1, not the usage status 2.
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("cannot take the name of a frame file"), std::string::npos) << run.err;
        // The folder must exist but be empty: the iterator would throw if it were missing.
        EXPECT_EQ(std::distance(fs::directory_iterator(other), fs::directory_iterator()), 0);
    }
    // The option without a value, with another option where its value should be, and given twice.
    for (const char* arguments : {" --sheet", " --sheet --zoom 2", " --sheet a.png --sheet b.png"}) {
        run = runGifframes("render " + gif + " " + other.string() + arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_NE(run.err.find("usage: gifframes render"), std::string::npos) << run.err;
    }
}

TEST(gifframesRender, showsItsProgressOnATerminalAndClearsIt)
{
    // The shell's command -v fails when script is not installed, and the test is then skipped
    // rather than failed.
    if (std::system("command -v script >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no script(1) to give gifframes a terminal";
    std::string gif = writeTempGif(twoFrames());
    fs::path folder = fs::path(gif).parent_path();
    // script runs gifframes on a pseudo-terminal and copies what it shows to standard output.
    runResult run = runGifframes("render " + gif + " " + (folder / "direct").string()); // for the silent case
    EXPECT_EQ(run.err, "");
    // With -q script adds no messages of its own, -e passes on the exit status of gifframes, which
    // the next assertion relies on, and -c takes the command. The typescript goes to /dev/null, as
    // the terminal output is captured from standard output.
    std::string command = "script -qec '" + std::string(GIFFRAMES_PATH) + " render --rules classic " + gif + " " +
                          (folder / "frames").string() + "' /dev/null >" + (folder / "terminal.txt").string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string shown = readText(folder / "terminal.txt");
    // Searching backwards from position 0 can match only at the start, so nothing may be shown
    // before the first progress line.
    EXPECT_EQ(shown.rfind("\rrendering frame 1 of 2", 0), 0u) << shown;
    EXPECT_NE(shown.find("\rrendering frame 2 of 2"), std::string::npos) << shown;
    // The text "rendering frame 2 of 2" is 22 characters long, so 22 spaces between two carriage
    // returns wipe it and leave the cursor at the start of the line.
    const std::string cleared = "\r" + std::string(22, ' ') + "\r";
    // With shorter output the subtraction below would wrap around and substr would throw.
    ASSERT_GE(shown.size(), cleared.size());
    EXPECT_EQ(shown.substr(shown.size() - cleared.size()), cleared);
}

namespace {

// Five frames on a 24 x 16 transparent screen: the first three each add an
// 8 x 8 image along the top with a local table of 64 colours of its own,
// index 0 transparent (so the canvas holds up to 189 colours and
// transparent pixels); the fourth fills the bottom half with 127 more
// (over 256: written in direct colour); the fifth covers the screen with
// one colour.
std::vector<uint8_t> manyColours()
{
    gifWriter w;
    w.header().screen({.width = 24, .height = 16, .globalTable = testPalette()});
    for (int k = 0; k < 4; ++k) {
        const int colours = k < 3 ? 64 : 128;
        const uint16_t width = k < 3 ? 8 : 24;
        std::vector<gifColor> table;
        for (int c = 0; c < colours; ++c)
            table.push_back({uint8_t(c * 2 + k), uint8_t(80 * k), uint8_t(255 - c)});
        std::vector<uint8_t> indices;
        for (int i = 0; i < width * 8; ++i)
            indices.push_back(uint8_t(i % colours));
        w.graphicControl({.disposalMethod = 1, .transparencyFlag = 1, .delayTime = 3, .transparentIndex = 0});
        w.image({.left = uint16_t(k < 3 ? 8 * k : 0),
                 .top = uint16_t(k < 3 ? 0 : 8),
                 .width = width,
                 .height = 8,
                 .localTable = table},
                indices);
    }
    w.graphicControl({.delayTime = 3});
    w.image({.width = 24, .height = 16}, std::vector<uint8_t>(24 * 16, 1));
    return w.trailer().bytes;
}

} // namespace

// Each frame is encoded on its own, so the threads that encode them change
// nothing in the files; under both rule sets and with a zoom.
TEST(gifframesRender, writesTheSameFilesWhateverTheNumberOfThreads)
{
    std::string gif = writeTempGif(manyColours());
    const fs::path folder = fs::path(gif).parent_path();
    for (const char* options : {"", " --zoom 3", " --rules classic"}) {
        SCOPED_TRACE(options);
        std::vector<std::vector<uint8_t>> firstRun;
        for (const char* threads : {"1", "2", "8"}) {
            const fs::path out = folder / (std::string("threads-") + threads);
            fs::remove_all(out);
            runResult run = runGifframes("render " + gif + " " + out.string() + options + " --threads " + threads);
            ASSERT_EQ(run.status, 0) << run.err;
            std::vector<std::vector<uint8_t>> files;
            for (int f = 0; f < 5; ++f)
                files.push_back(readBytes(out / ("frame-00" + std::to_string(f) + ".png")));
            EXPECT_FALSE(files.back().empty());
            if (firstRun.empty())
                firstRun = files;
            for (int f = 0; f < 5; ++f)
                EXPECT_TRUE(files[size_t(f)] == firstRun[size_t(f)]) << threads << " threads, frame " << f;
        }
    }
}

// Indexed where the colours fit in 256, direct colour past that; --png-rgba
// writes every frame as RGBA (RGB under the classic rules), decoding to the
// same pixels; --png-level changes the bytes, never the pixels.
TEST(gifframesRender, indexedAndDirectFramesDecodeAlike)
{
    std::string gif = writeTempGif(manyColours());
    const fs::path folder = fs::path(gif).parent_path();
    const struct {
        const char* rules;
        std::vector<int> chosen; // colour type of each frame unless told
        int direct;              // the colour type under --png-rgba
    } cases[] = {{"standard", {3, 3, 3, 6, 3}, 6}, {"classic", {3, 3, 3, 2, 3}, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rules);
        const std::string common = " --rules " + std::string(c.rules);
        const fs::path chosen = folder / "chosen", direct = folder / "direct", smallest = folder / "smallest";
        for (const fs::path& out : {chosen, direct, smallest})
            fs::remove_all(out);
        ASSERT_EQ(runGifframes("render " + gif + " " + chosen.string() + common).status, 0);
        ASSERT_EQ(runGifframes("render " + gif + " " + direct.string() + common + " --png-rgba").status, 0);
        ASSERT_EQ(runGifframes("render " + gif + " " + smallest.string() + common + " --png-level 12").status, 0);
        for (int f = 0; f < 5; ++f) {
            SCOPED_TRACE(f);
            const std::string name = "frame-00" + std::to_string(f) + ".png";
            const pngPicture a = readPngRgba((chosen / name).string()), b = readPngRgba((direct / name).string()),
                             s = readPngRgba((smallest / name).string());
            ASSERT_EQ(a.problem, "");
            EXPECT_EQ(a.colourType, c.chosen[size_t(f)]);
            EXPECT_EQ(b.colourType, c.direct);
            EXPECT_TRUE(a.rgba == b.rgba);
            EXPECT_TRUE(a.rgba == s.rgba);
        }
    }
}

TEST(gifframesRender, refusesBadOutputOptions)
{
    std::string gif = writeTempGif(twoFrames());
    const fs::path out = fs::path(gif).parent_path() / "refused";
    for (const char* options :
         {" --threads 0", " --threads x", " --threads", " --png-level 13", " --png-level -1"}) {
        runResult run = runGifframes("render " + gif + " " + out.string() + options);
        EXPECT_EQ(run.status, 2) << options;
        EXPECT_FALSE(fs::exists(out)) << options;
    }
}

TEST(gifframesAnimate, framesThatKeepTheirOwnDelayArePassedAtTheirDeadlines)
{
    // 20 ms red, 100 ms green, for ever. Between the deadlines the tick
    // passes (every 100 ms) draw the window again without moving on.
    const std::vector<uint8_t> bytes = gifWriter()
                                           .header()
                                           .screen({.width = 1, .height = 1, .globalTable = testPalette()})
                                           .loopForever()
                                           .graphicControl({.delayTime = 2})
                                           .image({}, {0})
                                           .graphicControl({.delayTime = 10})
                                           .image({}, {1})
                                           .trailer()
                                           .bytes;
    std::string gif = writeTempGif(bytes);
    runResult run = runGifframes("animate " + gif + " --ticks 6");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "pass 0 at 0 ms: frame 0, paint no\n"
                       "pass 1 at 20 ms: frame 1, paint yes\n"
                       "pass 2 at 100 ms: frame 1, paint no\n"
                       "pass 3 at 120 ms: frame 0, paint yes\n"
                       "pass 4 at 140 ms: frame 1, paint yes\n"
                       "pass 5 at 200 ms: frame 1, paint no\n");
}
