// Our decoder on GIFs made by other encoders (tests/fixtures/foreign, see its
// make.sh): each image, through its colour table, must give back the picture
// it was made from, interlaced or not, and an optimised animation composited
// frame by frame must give back its frames. Also checks the committed demo
// and benchmark files: every image decodes whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <numeric>

#include "gif/gifReader.h"
#include "tests/support/messageRecorder.h"
#include "tools/gifwrite/gifWriter.h"
#include "tests/support/fileRead.h"

namespace fs = std::filesystem;

namespace {

const fs::path sourceRoot = SOURCE_ROOT;
// Has to stay below sourceRoot, since objects at namespace scope in one file are initialised in
// the order they are defined.
const fs::path foreign = sourceRoot / "tests/fixtures/foreign";
// An opaque magenta pixel would compare equal to a transparent one, so the checks cannot tell the
// two apart.
const gifColor magenta = {255, 0, 255}; // transparent pixels in the pictures

// A binary PPM (P6, maxval 255).
gifRgbImage readPpm(const fs::path& p)
{
    // Binary mode keeps the pixel bytes as stored. A file that cannot be opened fails the checks
    // below instead of stopping the caller, and comes back as whatever was read.
    std::ifstream in(p, std::ios::binary);
    std::string magic;
    int maxval = 0;
    gifRgbImage image;
    in >> magic >> image.width >> image.height >> maxval;
    // Takes exactly the one whitespace byte that ends the header, which >> leaves in the stream.
    // Without it every colour would shift by one byte; skipping whitespace freely could instead
    // swallow pixel bytes of value 10 or 32.
    in.get();
    EXPECT_EQ(magic, "P6") << p;
    EXPECT_EQ(maxval, 255) << p;
    image.pixels.resize(size_t(image.width) * image.height);
    // Reads straight into the pixels, which relies on gifColor being three bytes in file order
    // with no padding. A file that ends early sets the stream's fail state, which the next check
    // reports.
    in.read(reinterpret_cast<char*>(image.pixels.data()), std::streamsize(image.pixels.size() * 3));
    EXPECT_TRUE(in) << p;
    return image;
}

struct parsedFile {
    std::unique_ptr<gifReader> reader = std::make_unique<gifReader>(initialDecodeCapacity);
    int32_t result = 0;
    std::vector<uint8_t> bytes;
};

// Fills an argument instead of returning a value because ASSERT macros need a void function. A
// failed ASSERT leaves only this function: the calling test runs on, with result still 0.
void parseFile(const fs::path& p, parsedFile& parsed)
{
    parsed.bytes = readBytes(p);
    ASSERT_FALSE(parsed.bytes.empty()) << p;
    parsed.result = parsed.reader->parseStream(parsed.bytes.data(), uint32_t(parsed.bytes.size()));
}

// Image i's pixels in natural row order, as colours; transparent ones magenta.
gifRgbImage imageColours(const gifReader& r, uint32_t i)
{
    const gifImageDescriptor& d = *r.imageDescriptors.at(i);
    // A local table takes precedence over the global one. Either holds three bytes per entry, so
    // index 5 has its colour at bytes 15, 16 and 17.
    const uint8_t* table = d.localTableFlag ? r.localColorTables.at(i) : r.globalColorTable;
    const gifGraphicControl* control = r.graphicControls.at(i);
    const uint8_t* indices = r.indexBuffers.at(i);
    gifRgbImage out{d.width, d.height, std::vector<gifColor>(size_t(d.width) * d.height)};
    EXPECT_EQ(r.indexBufferLengths.at(i), out.pixels.size());
    // Row numbers are held in bytes so that they can pass through gifInterlaceRows as a picture
    // one pixel wide. That limits this helper to images of at most 256 rows.
    std::vector<uint8_t> rowOf(d.height);
    std::iota(rowOf.begin(), rowOf.end(), 0);
    // For 8 rows the interlaced order is 0, 4, 2, 6, 1, 3, 5, 7, so stored row 1 is written to row
    // 4 of the result. Without interlacing rowOf stays the identity.
    if (d.interlaceFlag)
        rowOf = gifInterlaceRows(rowOf, 1, d.height); // stored row k is natural row rowOf[k]
    for (uint32_t k = 0; k < d.height; ++k)
        for (uint32_t x = 0; x < d.width; ++x) {
            uint8_t v = indices[size_t(k) * d.width + x];
            // An image may have no graphic control, and the transparent index counts only when its
            // flag is set; otherwise that index is an ordinary colour.
            bool clear = control && control->transparencyFlag && v == control->transparentIndex;
            out.at(x, rowOf[k]) = clear ? magenta : gifColor{table[v * 3], table[v * 3 + 1], table[v * 3 + 2]};
        }
    return out;
}

void expectSamePicture(const gifRgbImage& got, const gifRgbImage& want, const std::string& what)
{
    // Sizes come first because the loop indexes both pixel arrays by the same p. Stopping at the
    // first difference gives one message instead of one per pixel: in a picture 40 wide, p = 85 is
    // shown as 5,2.
    ASSERT_EQ(got.width, want.width) << what;
    ASSERT_EQ(got.height, want.height) << what;
    for (size_t p = 0; p < want.pixels.size(); ++p)
        ASSERT_EQ(got.pixels[p], want.pixels[p]) << what << ": pixel " << p % want.width << "," << p / want.width;
}

} // namespace

class foreignFixture : public testing::TestWithParam<const char*> { };

TEST_P(foreignFixture, everyImageGivesBackItsPicture)
{
    messageRecorder messages;
    parsedFile parsed;
    parseFile(foreign / (std::string(GetParam()) + ".gif"), parsed);
    const gifReader& r = *parsed.reader;
    EXPECT_EQ(parsed.result, 1);
    EXPECT_TRUE(messages.messages().empty());
    uint32_t images = 0;
    // The pictures on disk set the count: the loop ends at the first number without a file.
    // Numbers are padded to three digits, 7 as 007 and 12 as 012, which holds up to 99.
    for (;; ++images) {
        fs::path picture = foreign / (std::string(GetParam()) + "." + (images < 10 ? "00" : "0") +
                                      std::to_string(images) + ".ppm");
        if (!fs::exists(picture))
            break;
        // Catches a decoder that gave fewer images than there are pictures, before imageColours
        // asks for one that does not exist.
        ASSERT_LT(images, r.indexBuffers.size());
        expectSamePicture(imageColours(r, images), readPpm(picture), picture.filename().string());
    }
    // With no pictures found the loop would compare nothing and pass, so at least one is required.
    // The next check catches images decoded beyond the last picture.
    EXPECT_GT(images, 0u);
    EXPECT_EQ(r.indexBuffers.size(), images);
}

INSTANTIATE_TEST_SUITE_P(encoders, foreignFixture,
                         testing::Values("gifsicle-interlaced", "gifsicle-disposal", "imagemagick-interlaced-256",
                                         "imagemagick-local-tables", "imagemagick-1bit", "pillow-transparency"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             // Test names may hold only letters, digits and underscores, so the
                             // dashes of the file names are replaced.
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(foreignFixtureFrames, optimisedAnimationCompositesToItsFrames)
{
    messageRecorder messages;
    parsedFile parsed;
    parseFile(foreign / "gifsicle-optimized.gif", parsed);
    const gifReader& r = *parsed.reader;
    EXPECT_EQ(parsed.result, 1);
    // The canvas starts out transparent everywhere, so a spot no frame has drawn yet must be
    // magenta in the expected picture too.
    gifRgbImage canvas{
        r.screenDescriptor.width, r.screenDescriptor.height,
        std::vector<gifColor>(size_t(r.screenDescriptor.width) * r.screenDescriptor.height, magenta)};
    bool sawSubRectangle = false;
    for (uint32_t i = 0; i < r.indexBuffers.size(); ++i) {
        const gifImageDescriptor& d = *r.imageDescriptors.at(i);
        const gifGraphicControl* control = r.graphicControls.at(i);
        // Disposal 0 and 1 leave the canvas as it is for the next frame, which is all this loop
        // does. Other methods would need an area cleared or restored between frames.
        ASSERT_TRUE(!control || control->disposalMethod <= 1) << "this check knows disposal 0 and 1 only";
        // At least one frame must be smaller than the canvas, or the test would pass without
        // trying partial frames.
        sawSubRectangle = sawSubRectangle || d.width < canvas.width || d.height < canvas.height;
        gifRgbImage part = imageColours(r, i);
        // Transparent pixels are skipped so that what earlier frames drew shows through. Each
        // frame is placed at its own left and top, and the canvas is compared after each one, so
        // an error shows at the frame that caused it.
        for (uint32_t y = 0; y < d.height; ++y)
            for (uint32_t x = 0; x < d.width; ++x)
                if (!(part.at(x, y) == magenta))
                    canvas.at(d.left + x, d.top + y) = part.at(x, y);
        char name[64];
        std::snprintf(name, sizeof name, "gifsicle-optimized.frame-%03u.ppm", unsigned(i));
        expectSamePicture(canvas, readPpm(foreign / name), name);
    }
    EXPECT_EQ(r.indexBuffers.size(), 8u);
    EXPECT_TRUE(sawSubRectangle);
}

TEST(foreignFixtureFrames, gif87aFromAnotherEncoderIsRefused)
{
    messageRecorder messages;
    parsedFile parsed;
    parseFile(foreign / "gifsicle-gif87a.gif", parsed);
    // A refusal gives result 0, which is also the starting value in parsedFile; the check for
    // empty bytes in parseFile is what tells a missing file from a refused one.
    EXPECT_EQ(parsed.result, 0);
    EXPECT_EQ(parsed.reader->imageDescriptors.size(), 0u);
    EXPECT_TRUE(messages.messages().empty());
}

TEST(committedData, demoAndBenchmarkFilesDecodeWhole)
{
    struct dataFile {
        const char* path;
        uint32_t minimumImages;
    };
    // One recorder serves all the files, so the check after the loop covers every parse.
    messageRecorder messages;
    for (dataFile f :
         {dataFile{"data/Pellandor/forGif.GIF", 8}, dataFile{"data/Pellandor/forGif3.GIF", 8},
          dataFile{"data/bench/photo-100k.gif", 1}, dataFile{"data/bench/photo-1m.gif", 1},
          dataFile{"data/bench/flat-1m.gif", 1}, dataFile{"data/bench/bw-small.gif", 1},
          dataFile{"data/bench/anim-320x240.gif", 30}, dataFile{"data/bench/anim-640x480.gif", 30},
          dataFile{"data/bench/anim-bw-800x600.gif", 40}, dataFile{"data/bench/sprites-400x300.gif", 61}}) {
        SCOPED_TRACE(f.path);
        parsedFile parsed;
        parseFile(sourceRoot / f.path, parsed);
        const gifReader& r = *parsed.reader;
        EXPECT_EQ(parsed.result, 1);
        // The counts are lower bounds. There are no pictures to compare with here, so whole means
        // that each image has exactly width times height indices.
        EXPECT_GE(r.indexBuffers.size(), f.minimumImages);
        for (uint32_t i = 0; i < r.indexBuffers.size(); ++i)
            EXPECT_EQ(r.indexBufferLengths.at(i),
                      uint32_t(r.imageDescriptors.at(i)->width) * r.imageDescriptors.at(i)->height);
    }
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_FALSE(fs::exists(sourceRoot / "data/Pellandor/forGif2.GIF"));
}
