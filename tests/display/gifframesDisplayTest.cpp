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

namespace fs = std::filesystem;

namespace {

struct runResult {
    int status = -1;
    std::string out;
    std::string err;
};

runResult runGifframes(const std::string& arguments)
{
    fs::path folder = testTempFolder();
    std::string out = (folder / "stdout.txt").string(), err = (folder / "stderr.txt").string();
    std::string command = std::string(GIFFRAMES_PATH) + " " + arguments + " >" + out + " 2>" + err;
    int raw = std::system(command.c_str());
    runResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream o(out), e(err);
    std::stringstream os, es;
    os << o.rdbuf();
    es << e.rdbuf();
    result.out = os.str();
    result.err = es.str();
    return result;
}

std::string readText(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An 8-bit RGB PNG as rows of 0x00RRGGBB.
struct pngImage {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(uint32_t x, uint32_t y) const { return pixels[y * width + x]; }
};

pngImage readPng(const fs::path& path)
{
    pngImage image;
    pngPicture picture = readPngRgba(path.string());
    if (!picture.problem.empty())
        return image;
    EXPECT_EQ(picture.storedFormat & PNG_FORMAT_FLAG_ALPHA, 0u);
    EXPECT_EQ(picture.storedFormat & PNG_FORMAT_FLAG_COLOR, PNG_FORMAT_FLAG_COLOR);
    image.width = picture.width;
    image.height = picture.height;
    for (size_t i = 0; i + 3 < picture.rgba.size(); i += 4)
        image.pixels.push_back(uint32_t(picture.rgba[i]) << 16 | uint32_t(picture.rgba[i + 1]) << 8 |
                               picture.rgba[i + 2]);
    return image;
}

// Two 2 x 1 frames: red with a transparent right pixel (the background
// index, so the backdrop shows) for 100 ms, then green and blue for 50 ms.
std::vector<uint8_t> twoFrames()
{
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
    runResult run = runGifframes("render " + gif + " " + out.string() + " --zoom 2 --at 3,1 --backdrop 102030 --rules classic");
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

    // A missing file: the component's message, an index saying so, status 1.
    runResult missing = runGifframes("render " + (folder / "none.gif").string() + " " + (folder / "m").string() + " --rules classic");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "error: Could not load gif.\n");
    EXPECT_EQ(readText(folder / "m" / "frames.json"), "{\n  \"frameCount\": 0,\n  \"result\": 0,\n  \"frames\": []\n}\n");

    // Output that cannot be written leaves nothing that looks complete.
    std::ofstream(folder / "plainFile") << "x";
    runResult blocked = runGifframes("render " + gif + " " + (folder / "plainFile").string() + " --rules classic");
    EXPECT_EQ(blocked.status, 1);
    EXPECT_FALSE(fs::exists(folder / "plainFile" / "frames.json"));

    for (const std::string& arguments : {std::string("render"), "render " + gif, "render " + gif + " d --zoom",
                                         "render " + gif + " d --at 3", "render " + gif + " d --backdrop 12345",
                                         "render " + gif + " d --bogus", "animate " + gif,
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
    png_image reader{};
    reader.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&reader, path.c_str()))
        return {};
    EXPECT_EQ(reader.format & PNG_FORMAT_FLAG_ALPHA, PNG_FORMAT_FLAG_ALPHA);
    reader.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(reader));
    if (!png_image_finish_read(&reader, nullptr, bytes.data(), 0, nullptr))
        return {};
    width = reader.width;
    height = reader.height;
    std::vector<uint32_t> pixels;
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

} // namespace

TEST(gifframesRender, standardWritesEachDisplayedFrameAsRgba)
{
    std::string gif = writeTempGif(transparentRightPixel());
    const struct {
        std::string options;
        uint32_t right; // the transparent right pixel in both frames
    } cases[] = {{"", 0x00000000u}, {" --rules standard --zoom 2", 0x00000000u}, {" --backdrop 102030", 0x102030FFu}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        fs::path out = fs::path(gif).parent_path() / "standard";
        fs::remove_all(out);
        runResult run = runGifframes("render " + gif + " " + out.string() + c.options);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(readText(out / "frames.json"), "{\n"
                                                 "  \"frameCount\": 2,\n"
                                                 "  \"result\": 1,\n"
                                                 "  \"plays\": 1,\n"
                                                 "  \"frames\": [\n"
                                                 "    {\n"
                                                 "      \"index\": 0,\n"
                                                 "      \"delayMs\": 100,\n"
                                                 "      \"images\": [\n"
                                                 "        0\n"
                                                 "      ]\n"
                                                 "    },\n"
                                                 "    {\n"
                                                 "      \"index\": 1,\n"
                                                 "      \"delayMs\": 50,\n"
                                                 "      \"images\": [\n"
                                                 "        1,\n"
                                                 "        2\n"
                                                 "      ]\n"
                                                 "    }\n"
                                                 "  ]\n"
                                                 "}\n");
        const uint32_t zoom = c.options.find("--zoom 2") != std::string::npos ? 2 : 1;
        const uint32_t left[] = {0xFF0000FFu, 0x0000FFFFu};
        for (uint32_t frame = 0; frame < 2; ++frame) {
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
