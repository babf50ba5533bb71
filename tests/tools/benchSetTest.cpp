// The generated benchmark files hold what their names promise: each is
// walked block by block here, independently of our parser (which stops at
// 128 blocks and reads only GIF89a), and every image is decoded whole. The
// folder split holds too: data/bench has only files the classic parse reads
// whole, data/bench/standard only files it cannot.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "gif/gifDecompressor.h"
#include "gif/gifMemory.h"
#include "tests/support/messageRecorder.h"
#include "tests/support/fileRead.h"

namespace fs = std::filesystem;

namespace {

const fs::path benchData = fs::path(SOURCE_ROOT) / "data/bench";

struct walkedImage {
    uint32_t left, top, width, height;
    uint32_t tableEntries; // of the table the image uses
    int disposal = -1;     // -1: no graphic control before the image
    bool transparent = false;
    uint32_t decodedLength = 0;
    uint32_t highestIndex = 0;
};

struct walkedFile {
    std::string version;
    uint32_t width = 0, height = 0;
    uint32_t blocks = 0; // extensions and images, as the classic parse counts its calls
    bool trailer = false;
    std::vector<walkedImage> images;
};

// Walks a well-formed stream; stops (trailer false) at anything else.
walkedFile walk(const std::vector<uint8_t>& s)
{
    walkedFile out;
    if (s.size() < 13)
        return out;
    out.version.assign(s.begin(), s.begin() + 6);
    out.width = s[6] | s[7] << 8;
    out.height = s[8] | s[9] << 8;
    uint32_t globalEntries = s[10] & 0x80 ? 2u << (s[10] & 7) : 0;
    size_t at = 13 + 3 * size_t(globalEntries);
    auto chain = [&](std::vector<uint8_t>* joined) {
        while (at < s.size() && s[at] != 0) {
            if (joined)
                joined->insert(joined->end(), s.begin() + ptrdiff_t(at) + 1,
                               s.begin() + ptrdiff_t(std::min(s.size(), at + 1 + s[at])));
            at += 1 + s[at];
        }
        ++at;
    };
    gifDecompressor decoder(initialDecodeCapacity);
    walkedImage next{};
    next.disposal = -1;
    while (at < s.size()) {
        uint8_t marker = s[at];
        if (marker == 0x3B) {
            out.trailer = true;
            break;
        }
        ++out.blocks;
        if (marker == 0x21 && at + 1 < s.size()) {
            if (s[at + 1] == 0xF9 && at + 4 < s.size()) {
                next.disposal = s[at + 3] >> 2 & 7;
                next.transparent = s[at + 3] & 1;
            }
            at += 2;
            chain(nullptr);
        } else if (marker == 0x2C && at + 10 < s.size()) {
            walkedImage image = next;
            image.left = s[at + 1] | s[at + 2] << 8;
            image.top = s[at + 3] | s[at + 4] << 8;
            image.width = s[at + 5] | s[at + 6] << 8;
            image.height = s[at + 7] | s[at + 8] << 8;
            uint8_t packed = s[at + 9];
            image.tableEntries = packed & 0x80 ? 2u << (packed & 7) : globalEntries;
            at += 10 + (packed & 0x80 ? 3 * (size_t(2) << (packed & 7)) : 0);
            uint8_t minimumCodeSize = s[at++];
            std::vector<uint8_t> data;
            chain(&data);
            uint8_t* indices = nullptr;
            uint32_t length = 0;
            decoder.decompress(data.data(), uint32_t(data.size()), &indices, &length, minimumCodeSize);
            image.decodedLength = length;
            for (uint32_t i = 0; i < length; ++i)
                image.highestIndex = std::max<uint32_t>(image.highestIndex, indices[i]);
            gifRelease(indices);
            out.images.push_back(image);
            next = walkedImage{};
            next.disposal = -1;
        } else {
            break;
        }
    }
    return out;
}

} // namespace

TEST(benchSet, filesHoldWhatTheirNamesSay)
{
    struct expected {
        const char* path; // under data/bench
        const char* version;
        uint32_t width, height, images, mostColours;
        std::set<int> disposals; // every method its images use (-1: no control)
        bool transparency;       // some image has a transparent colour
    };
    const expected files[] = {
        {"anim-bw-800x600.gif", "GIF89a", 800, 600, 40, 2, {1}, false},
        {"sprites-400x300.gif", "GIF89a", 400, 300, 61, 32, {1, 2, 3}, true},
        {"ffmpeg-640x480.gif", "GIF89a", 640, 480, 60, 256, {1}, true},
        {"ffmpeg-interlaced-480x360.gif", "GIF89a", 480, 360, 40, 256, {1}, true},
        {"standard/still-87a-640x480.gif", "GIF87a", 640, 480, 1, 256, {-1}, false},
        {"standard/screen-recording-1280x720.gif", "GIF89a", 1280, 720, 320, 16, {1}, true},
        {"standard/dashboard-1000-800x600.gif", "GIF89a", 800, 600, 1000, 16, {1}, true},
    };
    messageRecorder messages;
    for (const expected& e : files) {
        SCOPED_TRACE(e.path);
        walkedFile f = walk(readBytes(benchData / e.path));
        EXPECT_EQ(f.version, e.version);
        EXPECT_EQ(f.width, e.width);
        EXPECT_EQ(f.height, e.height);
        EXPECT_TRUE(f.trailer);
        ASSERT_EQ(f.images.size(), e.images);
        EXPECT_EQ(f.images[0].width, e.width); // the first frame covers the screen
        EXPECT_EQ(f.images[0].height, e.height);
        std::set<int> disposals;
        bool transparency = false;
        for (const walkedImage& image : f.images) {
            EXPECT_EQ(image.decodedLength, image.width * image.height);
            EXPECT_LE(image.left + image.width, e.width);
            EXPECT_LE(image.top + image.height, e.height);
            EXPECT_LE(image.tableEntries, e.mostColours);
            EXPECT_LT(image.highestIndex, image.tableEntries);
            disposals.insert(image.disposal);
            transparency = transparency || image.transparent;
        }
        EXPECT_EQ(disposals, e.disposals);
        EXPECT_EQ(transparency, e.transparency);
    }
    EXPECT_TRUE(messages.messages().empty());
}

// The screen recording and the long dashboard store small changed
// rectangles after their first frame, which keeps them small files.
TEST(benchSet, longAnimationsStoreSmallChangedRectangles)
{
    for (const char* path : {"standard/screen-recording-1280x720.gif", "standard/dashboard-1000-800x600.gif"}) {
        SCOPED_TRACE(path);
        walkedFile f = walk(readBytes(benchData / path));
        ASSERT_GT(f.images.size(), 300u);
        uint64_t changed = 0;
        for (size_t i = 1; i < f.images.size(); ++i)
            changed += uint64_t(f.images[i].width) * f.images[i].height;
        EXPECT_LT(changed / (f.images.size() - 1), uint64_t(f.width) * f.height / 20);
    }
}

// ffmpeg's default output: every frame is the whole screen, the pixels that
// did not change transparent.
TEST(benchSet, ffmpegStyleFilesStoreEveryFrameWholeScreen)
{
    for (const char* path : {"ffmpeg-640x480.gif", "ffmpeg-interlaced-480x360.gif"}) {
        SCOPED_TRACE(path);
        walkedFile f = walk(readBytes(benchData / path));
        ASSERT_GE(f.images.size(), 40u);
        for (size_t i = 1; i < f.images.size(); ++i) {
            EXPECT_EQ(f.images[i].width, f.width);
            EXPECT_EQ(f.images[i].height, f.height);
            EXPECT_TRUE(f.images[i].transparent);
        }
    }
}

TEST(benchSet, onlyFilesTheClassicParseReadsWholeLieInTheTopFolder)
{
    for (const char* folder : {"", "standard"}) {
        const bool classicFolder = *folder == 0;
        int files = 0;
        for (const auto& entry : fs::directory_iterator(benchData / folder)) {
            if (!entry.is_regular_file())
                continue;
            SCOPED_TRACE(entry.path().string());
            walkedFile f = walk(readBytes(entry.path()));
            bool classicReadsWhole = f.version == "GIF89a" && f.blocks <= 128;
            EXPECT_EQ(classicReadsWhole, classicFolder);
            ++files;
        }
        EXPECT_GT(files, 0);
    }
}
