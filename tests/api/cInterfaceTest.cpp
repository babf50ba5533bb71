// The C interface <pellandor/pellandor.h>: failures as result codes with
// their names; the reader's frames as the C++ reader's in both formats,
// whole or painted from their changed rectangles, which hold every pixel
// that changed; and each image's indices as `gifframes indices` writes them.
#include <gtest/gtest.h>

#include <cstring>

#include "pellandor/pellandor.h"
#include "tests/api/apiFixtures.h"
#include "tests/api/streamCases.h"
#include "tests/support/commandRun.h"
#include "tests/support/scratchFolder.h"
#include "tools/gifwrite/gifWriter.h"

namespace fs = std::filesystem;

namespace {

// Opens a C reader on the bytes; the test fails when the open does.
struct cReader {
    // Delegates with default options apart from the format, so both ways of building a reader
    // share one open.
    explicit cReader(const std::vector<std::uint8_t>& bytes, pellandor_format format = PELLANDOR_FORMAT_RGBA)
        : cReader(bytes, optionsIn(format))
    {
    }
    cReader(const std::vector<std::uint8_t>& bytes, const pellandor_options& options)
    {
        // The result is stored rather than asserted, so a test can look at a refused open itself:
        // everyFrameComesAtOneAddress skips a stream on it.
        status = pellandor_reader_open_bytes(bytes.data(), bytes.size(), &options, &reader);
        pellandor_reader_info(reader, &info);
    }
    static pellandor_options optionsIn(pellandor_format format)
    {
        pellandor_options options;
        // The defaults have to be filled in before any field is set, or the init call would
        // overwrite the chosen format.
        pellandor_options_init(&options);
        options.format = format;
        return options;
    }
    ~cReader() { pellandor_reader_close(reader); }
    // The destructor closes the pointer, so a copy would close the same reader twice.
    cReader(const cReader&) = delete;
    cReader& operator=(const cReader&) = delete;
    // The sides are widened before they are multiplied, so the product is not computed in 32 bits.
    // At 4 bytes a pixel, a 4 by 2 screen takes 32 bytes.
    std::size_t frameBytes() const { return std::size_t(info.width) * std::size_t(info.height) * 4; }

    pellandor_reader* reader = nullptr;
    pellandor_result status;
    pellandor_info info{};
};

// The right and bottom edges are outside: x = 2 with width 3 holds columns 2, 3 and 4. A rectangle
// of width or height 0 therefore holds no pixel.
bool inside(const pellandor_rect& r, std::int32_t x, std::int32_t y)
{
    return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

class cInterface : public testing::TestWithParam<streamCase> { };

} // namespace

TEST(cInterfaceResults, everyCodeHasItsName)
{
    const std::vector<std::pair<pellandor_result, const char*>> names = {
        {PELLANDOR_OK, "ok"},
        {PELLANDOR_END, "end"},
        {PELLANDOR_NEED_MORE_DATA, "needMoreData"},
        {PELLANDOR_NOT_A_GIF, "notAGif"},
        {PELLANDOR_TRUNCATED, "truncated"},
        {PELLANDOR_DAMAGED, "damaged"},
        {PELLANDOR_NO_IMAGE, "noImage"},
        {PELLANDOR_LIMIT_PASSED, "limitPassed"},
        {PELLANDOR_OUT_OF_MEMORY, "outOfMemory"},
        {PELLANDOR_BAD_ARGUMENT, "badArgument"},
        {PELLANDOR_CANNOT_OPEN, "cannotOpen"},
        {PELLANDOR_CANNOT_READ, "cannotRead"},
        {pellandor_result(15), "unknown"}, // the largest value the type holds
    };
    // STREQ compares the text and not the addresses, as the names come back as C strings.
    for (const auto& [code, name] : names)
        EXPECT_STREQ(pellandor_result_name(code), name);
    EXPECT_STREQ(pellandor_limit_name(PELLANDOR_LIMIT_FRAMES), "frames");
    // The C++ enums are spelled with the same words as the C codes.
    EXPECT_STREQ(pellandor::nameOf(pellandor::result::truncated), "truncated");
    EXPECT_STREQ(pellandor::nameOf(pellandor::limit::decodedBytes), "decodedBytes");
}

// Each failure as its code, through the C reader and the C++ whole decode.
TEST(cInterfaceResults, failuresAreTheirCodes)
{
    // A stream that decodes under the default limits; the cut and limit rows of the table are all
    // made from it, so each failure comes from the cut or the limit alone.
    const std::vector<std::uint8_t> gif = longAnimation();
    gifWriter noImage;
    noImage.header().screen({.width = 2, .height = 2, .globalTable = gifGrayPalette(2)}).trailer();
    // This comes to 37 bytes. The shorter cuts in the table follow from the same layout: 9 bytes
    // end 3 bytes into the 7-byte screen descriptor, and 20 bytes end 7 bytes into the 24 of the
    // global table.
    const std::size_t screenEnd = 6 + 7 + 8 * 3; // header, screen descriptor, 8 grey entries
    struct failure {
        const char* what;
        std::vector<std::uint8_t> bytes;
        pellandor_limits limits;
        pellandor_result want;
        pellandor_limit limit;
    };
    pellandor_options defaults;
    pellandor_options_init(&defaults);
    // Each copy tightens a single limit and leaves the others at their defaults, so the limit
    // reported can only be the one under test.
    pellandor_limits oneFrame = defaults.limits, fewPixels = defaults.limits, fewBytes = defaults.limits;
    oneFrame.frames = 1;
    fewPixels.pixels_per_frame = 100;
    // Room for ten RGBA frames of 24 by 16 pixels: 1536 bytes each, 15360 in all. One such frame
    // has 384 pixels, well past the 100 allowed by fewPixels.
    fewBytes.decoded_bytes = 24 * 16 * 4 * 10;
    const std::vector<failure> table = {
        {"no bytes", {}, defaults.limits, PELLANDOR_NOT_A_GIF, PELLANDOR_LIMIT_NONE},
        {"a PNG",
         {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'},
         defaults.limits,
         PELLANDOR_NOT_A_GIF,
         PELLANDOR_LIMIT_NONE},
        {"cut in the screen descriptor",
         {gif.begin(), gif.begin() + 9},
         defaults.limits,
         PELLANDOR_TRUNCATED,
         PELLANDOR_LIMIT_NONE},
        {"cut in the global table",
         {gif.begin(), gif.begin() + 20},
         defaults.limits,
         PELLANDOR_TRUNCATED,
         PELLANDOR_LIMIT_NONE},
        {"cut in the first image's descriptor",
         {gif.begin(), gif.begin() + std::ptrdiff_t(screenEnd) + 5},
         defaults.limits,
         PELLANDOR_TRUNCATED,
         PELLANDOR_LIMIT_NONE},
        {"a trailer and no image", noImage.bytes, defaults.limits, PELLANDOR_NO_IMAGE, PELLANDOR_LIMIT_NONE},
        {"frames", gif, oneFrame, PELLANDOR_LIMIT_PASSED, PELLANDOR_LIMIT_FRAMES},
        {"pixels", gif, fewPixels, PELLANDOR_LIMIT_PASSED, PELLANDOR_LIMIT_PIXELS_PER_FRAME},
        {"bytes", gif, fewBytes, PELLANDOR_LIMIT_PASSED, PELLANDOR_LIMIT_DECODED_BYTES},
    };
    for (const failure& c : table) {
        SCOPED_TRACE(c.what);
        pellandor_options options = defaults;
        options.limits = c.limits;
        pellandor_reader* reader = nullptr;
        // A failed open still hands back a reader. It carries the status, the limit passed and a
        // problem text, so the caller has to close it just as after a success.
        EXPECT_EQ(pellandor_reader_open_bytes(c.bytes.data(), c.bytes.size(), &options, &reader), c.want);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(pellandor_reader_status(reader), c.want);
        EXPECT_EQ(pellandor_reader_limit(reader), c.limit);
        EXPECT_STRNE(pellandor_reader_problem(reader), "");
        pellandor_frame frame;
        // Asking a failed reader for a frame repeats the code of the open; it does not turn into
        // the end of the animation.
        EXPECT_EQ(pellandor_reader_next(reader, &frame), c.want);
        pellandor_reader_close(reader);

        // The C and C++ limits are separate types, so the fields are carried over one by one. A
        // limit added to the table above has to be copied here too, or the C++ decode would run
        // with its default.
        pellandor::limits bounds;
        bounds.frames = c.limits.frames;
        bounds.pixelsPerFrame = c.limits.pixels_per_frame;
        bounds.decodedBytes = c.limits.decoded_bytes;
        const pellandor::animation whole =
            pellandor::decodeAnimation(c.bytes.data(), c.bytes.size(), pellandor::rules::standard, bounds);
        // The casts hold only while the C codes and the C++ enumerators share their numbers, so
        // renumbering one side fails here.
        EXPECT_EQ(whole.status, pellandor::result(c.want));
        EXPECT_EQ(whole.passedLimit, pellandor::limit(c.limit));
    }
}

TEST(cInterfaceResults, badArgumentsAndFiles)
{
    pellandor_reader* reader = nullptr;
    const std::uint8_t byte = 0;
    // A null pointer with a length of 10 is refused. The reader variable starts null and is closed
    // afterwards whatever the open put in it.
    EXPECT_EQ(pellandor_reader_open_bytes(nullptr, 10, nullptr, &reader), PELLANDOR_BAD_ARGUMENT);
    pellandor_reader_close(reader);
    // Without a place to put the reader the open has no way to hand back a problem text, so the
    // code is all the caller gets.
    EXPECT_EQ(pellandor_reader_open_bytes(&byte, 1, nullptr, nullptr), PELLANDOR_BAD_ARGUMENT);
    EXPECT_EQ(pellandor_reader_open_file((scratchFolder() / "no-such.gif").c_str(), nullptr, &reader),
              PELLANDOR_CANNOT_OPEN);
    // The problem text has to name the file, not just say that an open failed.
    EXPECT_NE(std::string(pellandor_reader_problem(reader)).find("no-such.gif"), std::string::npos);
    pellandor_reader_close(reader);
    pellandor_frame frame;
    EXPECT_EQ(pellandor_reader_next(nullptr, &frame), PELLANDOR_BAD_ARGUMENT);

    const std::vector<std::uint8_t> gif = longAnimation();
    cReader open(gif);
    // Frames count from 0, so frame_count is the first index past the last frame. The same holds
    // for image_count below.
    EXPECT_EQ(pellandor_reader_seek(open.reader, open.info.frame_count, &frame), PELLANDOR_BAD_ARGUMENT);
    std::vector<std::uint8_t> narrow(open.frameBytes());
    // The buffer is large enough for a whole frame; only the row stride of 4 bytes, the width of a
    // single pixel, is wrong.
    EXPECT_EQ(pellandor_reader_next_into(open.reader, narrow.data(), 4, &frame), PELLANDOR_BAD_ARGUMENT);
    pellandor_image image;
    EXPECT_EQ(pellandor_reader_image(open.reader, open.info.image_count, &image), PELLANDOR_BAD_ARGUMENT);
}

// The C reader's frames are the C++ reader's; premultiplied BGRA is the
// same colours; each frame's changed rectangle holds every pixel that differs
// from the frame before, and painting only it gives the whole frames.
TEST_P(cInterface, framesInBothFormatsAndPaintedFromTheirChanges)
{
    const streamCase& stream = GetParam();
    const std::vector<pellandor::frame> want = wholeFrames(stream.bytes);
    // Three readers step side by side on one stream, one for each way of taking frames, so that a
    // difference is reported at the frame where it first appears.
    cReader rgba(stream.bytes);
    cReader bgra(stream.bytes, PELLANDOR_FORMAT_BGRA_PREMULTIPLIED);
    cReader painted(stream.bytes);
    ASSERT_EQ(rgba.status, PELLANDOR_OK);
    ASSERT_EQ(rgba.info.frame_count, std::int32_t(want.size()));
    // The filling is not zero, so that a pixel the first frame fails to paint does not pass for
    // transparent black. The buffer then lives across the loop: each later frame is painted over
    // the one before, and clearing it in between would lose the unchanged pixels.
    std::vector<std::uint8_t> buffer(rgba.frameBytes(), 0x55);
    for (std::size_t f = 0; f < want.size(); ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        pellandor_frame a, b, p;
        ASSERT_EQ(pellandor_reader_next(rgba.reader, &a), PELLANDOR_OK);
        ASSERT_EQ(pellandor_reader_next(bgra.reader, &b), PELLANDOR_OK);
        ASSERT_EQ(pellandor_reader_next_into(painted.reader, buffer.data(), rgba.info.width * 4u, &p),
                  PELLANDOR_OK);
        EXPECT_EQ(a.index, std::int32_t(f));
        EXPECT_EQ(a.delay_ms, want[f].delayMs);
        // Comparing the whole frame as one run of bytes also requires its rows to lie without
        // padding.
        ASSERT_TRUE(std::equal(want[f].rgba.begin(), want[f].rgba.end(), a.pixels));
        EXPECT_EQ(buffer, want[f].rgba);
        for (std::size_t px = 0; px < want[f].rgba.size(); px += 4) {
            const std::uint8_t* s = &want[f].rgba[px];
            const std::uint8_t* m = b.pixels + px;
            const unsigned alpha = s[3];
            // Blue comes first, so the source is read from s[2] down to s[0]. Adding 127 before
            // dividing by 255 rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100. Alpha
            // 255 leaves a colour as it is and alpha 0 makes it 0.
            const std::uint8_t expected[4] = {std::uint8_t((s[2] * alpha + 127) / 255),
                                              std::uint8_t((s[1] * alpha + 127) / 255),
                                              std::uint8_t((s[0] * alpha + 127) / 255), s[3]};
            ASSERT_EQ(std::memcmp(m, expected, 4), 0) << "pixel " << px / 4;
        }
        // Every pixel that differs from the frame before lies in the rectangle.
        for (std::int32_t y = 0; f > 0 && y < rgba.info.height; ++y)
            for (std::int32_t x = 0; x < rgba.info.width; ++x) {
                const std::size_t at = (std::size_t(y) * std::size_t(rgba.info.width) + std::size_t(x)) * 4;
                // The outer loop's condition skips frame 0, so want[f - 1] exists here. All four
                // bytes are compared, so a change of alpha alone counts as a change.
                const bool differs = std::memcmp(&want[f].rgba[at], &want[f - 1].rgba[at], 4) != 0;
                // The check runs one way: the rectangle may hold pixels that stayed the same, but
                // none that changed may lie outside it.
                ASSERT_TRUE(!differs || inside(a.changed, x, y)) << x << "," << y << " changed outside";
            }
    }
    pellandor_frame last;
    EXPECT_EQ(pellandor_reader_next(rgba.reader, &last), PELLANDOR_END);
    // A rewind starts the next play at frame 0, the whole frame changed.
    ASSERT_EQ(pellandor_reader_rewind(rgba.reader), PELLANDOR_OK);
    ASSERT_EQ(pellandor_reader_next(rgba.reader, &last), PELLANDOR_OK);
    // Only the areas are compared. Frame 0 must count as wholly changed even after a rewind,
    // because a caller may start painting into a fresh buffer.
    EXPECT_EQ(last.changed.width * last.changed.height, rgba.info.width * rgba.info.height);
}

// Each image's indices are those `gifframes indices` writes, with the
// rectangle and palette of its descriptor.
TEST_P(cInterface, imagesIndicesAreGifframesIndices)
{
    const streamCase& stream = GetParam();
    // The stream's name goes into both paths, so cases run side by side do not write over each
    // other; testName keeps the spaces and punctuation out of them.
    const fs::path gif = scratchFolder() / ("capi-" + testName(stream.name) + ".gif");
    const fs::path out = scratchFolder() / ("capi-" + testName(stream.name));
    {
        std::FILE* file = std::fopen(gif.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(stream.bytes.data(), 1, stream.bytes.size(), file);
        // Closing flushes the buffered bytes, which has to happen before the gifframes process
        // opens the file.
        std::fclose(file);
    }
    // Files left by an earlier run would be counted below as images of this one.
    fs::remove_all(out);
    const commandResult indices =
        runCommand(GIFFRAMES_PATH, {"indices", gif.string(), out.string()}, scratchFolder());
    ASSERT_EQ(indices.status, 0) << indices.err;
    cReader reader(stream.bytes);
    ASSERT_EQ(reader.status, PELLANDOR_OK);
    std::int32_t files = 0;
    // Counts upwards from image-000.idx and stops at the first number with no file. Numbers are
    // padded to three digits, so 7 is looked for as 007 and 42 as 042, while 100 stands as it is.
    while (fs::exists(out / ("image-" +
                             std::string(files < 10    ? "00"
                                         : files < 100 ? "0"
                                                       : "") +
                             std::to_string(files) + ".idx")))
        ++files;
    EXPECT_EQ(reader.info.image_count, files);
    for (std::int32_t i = 0; i < reader.info.image_count; ++i) {
        SCOPED_TRACE("image " + std::to_string(i));
        pellandor_image image;
        ASSERT_EQ(pellandor_reader_image(reader.reader, i, &image), PELLANDOR_OK);
        const std::string name = "image-" +
                                 std::string(i < 10    ? "00"
                                             : i < 100 ? "0"
                                                       : "") +
                                 std::to_string(i) + ".idx";
        const std::vector<std::uint8_t> written = fileBytes(out / name);
        // This is an ASSERT because the memcmp below reads image.length bytes from both sides.
        ASSERT_EQ(image.length, written.size());
        // An image without indices may come with a null pointer, which memcmp must not be given
        // even for a length of 0.
        EXPECT_TRUE(image.length == 0 || std::memcmp(image.indices, written.data(), image.length) == 0);
        // Fewer indices than the rectangle has pixels are allowed, as the data of an image may end
        // early; more are not.
        EXPECT_LE(image.length, std::size_t(image.rect.width) * std::size_t(image.rect.height));
        EXPECT_TRUE(image.palette_entries == 0 || image.palette != nullptr);
        EXPECT_GE(image.frame, 0);
    }
    // A failed ASSERT returns before this point and leaves the files for a look; the remove_all
    // before the command clears the folder on the next run.
    fs::remove_all(out);
    fs::remove(gif);
}

// A reader over bytes the caller keeps, and one on a file, decode the
// images where they lie: their frames are those of a reader holding a copy,
// and so are they again after a seek back to the start, which decodes the
// images once more from those bytes.
TEST_P(cInterface, keptBytesAndFilesGiveTheFramesOfACopy)
{
    const streamCase& stream = GetParam();
    const std::vector<pellandor::frame> want = wholeFrames(stream.bytes);
    const fs::path gif = scratchFolder() / ("capi-kept-" + testName(stream.name) + ".gif");
    {
        std::FILE* file = std::fopen(gif.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(stream.bytes.data(), 1, stream.bytes.size(), file);
        std::fclose(file);
    }
    // The first reader reads from this vector for as long as it is open, so the vector must
    // neither change nor go away before the close at the end of the loop.
    const std::vector<std::uint8_t> kept(stream.bytes); // exactly the stream's bytes
    pellandor_reader* readers[2] = {nullptr, nullptr};
    ASSERT_EQ(pellandor_reader_open_kept_bytes(kept.data(), kept.size(), nullptr, &readers[0]), PELLANDOR_OK);
    ASSERT_EQ(pellandor_reader_open_file(gif.c_str(), nullptr, &readers[1]), PELLANDOR_OK);
    for (pellandor_reader* reader : readers) {
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(::testing::Message()
                         << (reader == readers[0] ? "kept bytes" : "a file") << ", pass " << pass);
            for (std::size_t f = 0; f < want.size(); ++f) {
                pellandor_frame frame;
                // Seeking to 0 delivers frame 0 itself, so the stepping goes on from frame 1. In
                // the second pass the same call brings the reader back from the last frame.
                ASSERT_EQ(f == 0 ? pellandor_reader_seek(reader, 0, &frame)
                                 : pellandor_reader_next(reader, &frame),
                          PELLANDOR_OK)
                    << "frame " << f;
                ASSERT_TRUE(std::equal(want[f].rgba.begin(), want[f].rgba.end(), frame.pixels)) << "frame " << f;
            }
        }
        // Each reader is closed before the file is removed, since the one on the file may still
        // read from it.
        pellandor_reader_close(reader);
    }
    fs::remove(gif);
}

// A reader gives every frame at one address, stepping, seeking back and
// forth and again after a rewind, whatever its rules, format and threads: a
// caller may keep the address and read each frame there without a copy.
TEST_P(cInterface, everyFrameComesAtOneAddress)
{
    struct way {
        const char* name;
        pellandor_rules rules;
        pellandor_format format;
        std::uint32_t threads;
    };
    // The first row is the plain case, and each of the others changes one setting from it, so a
    // failing row points at that setting.
    const way ways[] = {
        {"standard", PELLANDOR_RULES_STANDARD, PELLANDOR_FORMAT_RGBA, 1},
        {"premultiplied", PELLANDOR_RULES_STANDARD, PELLANDOR_FORMAT_BGRA_PREMULTIPLIED, 1},
        {"decoded ahead", PELLANDOR_RULES_STANDARD, PELLANDOR_FORMAT_RGBA, 3},
        {"classic", PELLANDOR_RULES_CLASSIC, PELLANDOR_FORMAT_RGBA, 1},
    };
    for (const way& w : ways) {
        SCOPED_TRACE(w.name);
        // Starting from the defaults keeps the limits as they are; the rules and threads are then
        // set on top.
        pellandor_options options = cReader::optionsIn(w.format);
        options.rules = w.rules;
        options.threads = w.threads;
        cReader reader(GetParam().bytes, options);
        pellandor_frame frame;
        // The classic reader refuses some of the streams.
        if (reader.status != PELLANDOR_OK || pellandor_reader_next(reader.reader, &frame) != PELLANDOR_OK)
            continue;
        // Only the address is kept. The pixels behind it are replaced by each step, so this
        // pointer cannot be used to look back at the first frame.
        const std::uint8_t* const first = frame.pixels;
        while (pellandor_reader_next(reader.reader, &frame) == PELLANDOR_OK)
            ASSERT_EQ(frame.pixels, first) << "frame " << frame.index;
        const std::int32_t last = reader.info.frame_count - 1;
        // The stepping loop has run out of frames by now. With 10 frames the seeks go to 9, 0, 4
        // and 9, which covers a jump back to the start and jumps forward from there; with one
        // frame they all go to 0.
        for (const std::int32_t index : {last, 0, last / 2, last}) {
            ASSERT_EQ(pellandor_reader_seek(reader.reader, index, &frame), PELLANDOR_OK) << "seek to " << index;
            ASSERT_EQ(frame.pixels, first) << "seek to " << index;
        }
        ASSERT_EQ(pellandor_reader_rewind(reader.reader), PELLANDOR_OK);
        ASSERT_EQ(pellandor_reader_next(reader.reader, &frame), PELLANDOR_OK);
        EXPECT_EQ(frame.pixels, first) << "after a rewind";
    }
}

// GoogleTest accepts only letters, digits and underscores in a parameter's name and wants each
// name once, so two streams may not differ in punctuation alone.
INSTANTIATE_TEST_SUITE_P(everyStream, cInterface, testing::ValuesIn(streamCases()),
                         [](const auto& info) { return testName(info.param.name); });

// A small square moving on a still background changes a small rectangle:
// the rectangles are the change, not the whole frame each time.
TEST(cInterfaceChanges, aMovingSquareChangesLittle)
{
    const std::vector<std::uint8_t> gif = longAnimation();
    cReader reader(gif);
    pellandor_frame frame;
    ASSERT_EQ(pellandor_reader_next(reader.reader, &frame), PELLANDOR_OK);
    // The first frame has none before it to differ from, so its rectangle is the whole screen; the
    // loop starts with the second.
    EXPECT_EQ(frame.changed.width * frame.changed.height, reader.info.width * reader.info.height);
    // Strictly less: a reader that reported the whole screen for each frame would still paint
    // correctly and pass the other tests, and is caught only here.
    while (pellandor_reader_next(reader.reader, &frame) == PELLANDOR_OK)
        EXPECT_LT(frame.changed.width * frame.changed.height, reader.info.width * reader.info.height)
            << "frame " << frame.index;
}

// The header's version is the library's.
TEST(cInterfaceResults, theVersionIsTheHeaders)
{
    // The macros are fixed when the test is compiled, while pellandor_version() answers from the
    // library it is linked with, so a header and a library out of step show up here. Comparing
    // with a std::string compares the text.
    const std::string want = std::to_string(PELLANDOR_VERSION_MAJOR) + "." +
                             std::to_string(PELLANDOR_VERSION_MINOR) + "." +
                             std::to_string(PELLANDOR_VERSION_PATCH);
    EXPECT_EQ(pellandor_version(), want);
}
