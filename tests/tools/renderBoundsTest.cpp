// What bounds `gifframes render`'s output: --max-frames writes the first N
// frames (and says so), and the contact sheet's size is settled before any
// frame is rendered: its thumbnails fit it within 8192 x 8192 unless
// --thumb WxH says otherwise, and a sheet that cannot be made fails at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/commandRun.h"
#include "tests/support/scratchFolder.h"
#include "tools/gifwrite/gifWriter.h"

namespace fs = std::filesystem;

namespace {

// `frames` frames of width x height, 30 ms each.
std::vector<uint8_t> animation(int frames, uint16_t width, uint16_t height)
{
    gifWriter w;
    w.header().screen({.width = width, .height = height, .globalTable = gifGrayPalette(4)});
    for (int i = 0; i < frames; ++i)
        w.graphicControl({.delayTime = 3})
            .image({.width = width, .height = height},
                   std::vector<uint8_t>(size_t(width) * height, uint8_t(i % 4)));
    return w.trailer().bytes;
}

// A PNG's width and height, from its IHDR chunk.
std::pair<uint32_t, uint32_t> pngSize(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char bytes[24] = {};
    in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    auto word = [&](int at) {
        return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
               bytes[at + 3];
    };
    return {word(16), word(20)};
}

class renderBounds : public testing::Test {
protected:
    fs::path dir;

    void SetUp() override
    {
        dir = scratchFolder() /
              (std::string("renderBounds-") + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path file(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return dir / name;
    }
    commandResult run(const std::vector<std::string>& args) { return runCommand(GIFFRAMES_PATH, args, dir); }
};

} // namespace

TEST_F(renderBounds, maxFramesWritesTheFirstFramesAndSaysSo)
{
    const fs::path gif = file("five.gif", animation(5, 3, 2));
    for (const char* rules : {"standard", "classic"}) {
        SCOPED_TRACE(rules);
        const fs::path out = dir / rules;
        const commandResult r = run({"render", gif.string(), out.string(), "--max-frames=2", "--rules", rules});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "gifframes: " + gif.string() + ": writing the first 2 of 5 frames (--max-frames)\n");
        EXPECT_TRUE(fs::exists(out / "frame-001.png"));
        EXPECT_FALSE(fs::exists(out / "frame-002.png"));
        std::stringstream marker;
        marker << std::ifstream(out / "frames.json").rdbuf();
        EXPECT_NE(marker.str().find("\"frameCount\": 2,"), std::string::npos) << marker.str();
        // -q keeps it quiet.
        EXPECT_EQ(run({"render", gif.string(), out.string(), "--max-frames", "2", "--rules", rules, "-q"}).err,
                  "");
    }
    EXPECT_EQ(run({"render", gif.string(), (dir / "none").string(), "--max-frames", "0"}).status, 2);
}

TEST_F(renderBounds, theSheetsThumbnailsFitWhereTheyAreToldTo)
{
    const fs::path gif = file("four.gif", animation(4, 30, 20));
    const fs::path out = dir / "out";
    ASSERT_EQ(
        run({"render", gif.string(), out.string(), "--zoom", "4", "--sheet", (out / "whole.png").string()}).status,
        0);
    ASSERT_EQ(run({"render", gif.string(), out.string(), "--zoom", "4", "--thumb", "60x60", "--sheet",
                   (out / "small.png").string()})
                  .status,
              0);
    const auto whole = pngSize(out / "whole.png"), small = pngSize(out / "small.png");
    // 120 x 80 frames whole; at most 60 x 40 (in proportion) as thumbnails.
    EXPECT_GE(whole.first, 2 * 120u);
    EXPECT_LT(small.first, whole.first);
    EXPECT_LT(small.second, whole.second);
    EXPECT_LE(small.first, 2 * (60u + 4) + 4 + 12);

    for (const char* bad : {"60", "0x10", "10x", "x10", "9000x10"})
        EXPECT_EQ(run({"render", gif.string(), out.string(), "--thumb", bad, "--sheet", "s.png"}).status, 2)
            << bad;
}

TEST_F(renderBounds, aSheetThatCannotBeMadeFailsBeforeAnyFrameIsRendered)
{
    // A hundred frames of 8192 x 8192 (one pixel drawn on a 512 x 512
    // screen, at zoom 16), asked for whole on the sheet: 25 GiB of sheet.
    gifWriter w;
    w.header().screen({.width = 512, .height = 512, .globalTable = gifGrayPalette(2)});
    for (int i = 0; i < 100; ++i)
        w.graphicControl({.delayTime = 3}).image({.width = 1, .height = 1}, {1});
    const fs::path gif = file("large.gif", w.trailer().bytes);
    const fs::path out = dir / "out";
    const commandResult r = run({"render", gif.string(), out.string(), "--zoom", "16", "--thumb", "8192x8192",
                                 "--sheet", (dir / "sheet.png").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the contact sheet of 100 thumbnails of 8192 x 8192 pixels would be too large"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(out / "frame-000.png"));
    EXPECT_FALSE(fs::exists(out / "frames.json"));
    EXPECT_FALSE(fs::exists(dir / "sheet.png"));
}
