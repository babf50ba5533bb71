// parseStream and loadFile: refusals, the pairing of graphic controls with
// images, the 128-call walk, the decoding of every counted image with its
// messages, the bound on an image's output, and the model's emptying.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "gif/gifReader.h"
#include "tests/gif/gifTestSupport.h"
#include "tools/gifwrite/gifLzwEncoder.h"
#include "tools/gifwrite/gifWriter.h"
#include "tests/support/scratchFolder.h"

namespace {

// Parses bytes that stay with the caller, expects the given result and returns the messages shown
// on the way. It also checks after each parse, failed or not, that the reader has let go of the
// stream and that the output limit used for single images is back at 0.
std::vector<recordedMessage> parse(gifReader& reader, const std::vector<uint8_t>& bytes, int32_t expected)
{
    messageRecorder boxes;
    EXPECT_EQ(reader.parseStream(bytes.data(), uint32_t(bytes.size())), expected);
    EXPECT_EQ(reader.streamData, nullptr) << "the caller's bytes are not kept";
    EXPECT_EQ(reader.streamLength, 0u);
    EXPECT_EQ(reader.outputLimit, 0u);
    return boxes.messages();
}

// The buffer and its length sit in two lists under the same number, so both lookups have to use
// the same image index.
std::vector<uint8_t> indicesOf(const gifReader& reader, uint32_t image)
{
    const uint8_t* buffer = reader.indexBuffers.at(image);
    return std::vector<uint8_t>(buffer, buffer + reader.indexBufferLengths.at(image));
}

// One index of each of the four colours, so a swapped or lost pixel shows.
const std::vector<uint8_t> fourPixels = {0, 1, 2, 3};

// Writes a 2 x 2 image and returns the writer, so that calls can be chained. The indices have to
// number four to match the descriptor.
gifWriter& image(gifWriter& writer, const std::vector<uint8_t>& indices = fourPixels)
{
    return writer.image({.width = 2, .height = 2}, indices);
}

// An image of 2 x 2 whose data is the codes clear, 1, 7, 7, end: it decodes
// three indices and then fails.
gifWriter& damagedImage(gifWriter& writer)
{
    // The descriptor and data are written separately because the data is a fixed pair of bytes,
    // not something encoded from indices.
    writer.imageDescriptor({.width = 2, .height = 2});
    return writer.imageData(2, {0xCC, 0x5F});
}

// The reader's own message, which follows the decoder's more exact one whenever an image fails to
// decode.
const recordedMessage decompressionFailed = {"error", "Decompression of giff failed."};
const recordedMessage noStringAt7 = {"gifDecompressor - error - no string at:", "7"};

TEST(gifReaderParse, refusesStreamsItCannotUseWithoutAMessage)
{
    // A sound image follows the two controls, so it is the second control alone that makes the
    // stream unusable.
    gifWriter twoControls;
    twoControls.header().screen({}).graphicControl({}).graphicControl({});
    image(twoControls).trailer();
    gifWriter older;
    older.header("GIF87a").screen({});
    image(older).trailer();
    gifWriter controlOnly;
    controlOnly.header().screen({}).graphicControl({}).trailer();
    // The packed byte 0x81 sets the table flag and a size field of 1, which means 2 << 1 = 4
    // entries of 3 bytes. With 11 bytes appended the table is one byte short.
    std::vector<uint8_t> cutTable = streamStart(4, 4, 0x81); // 4 entries, 12 bytes
    append(cutTable, std::vector<uint8_t>(11, 0));
    struct refusal {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The short streams stop just below a bound: 5 bytes against a header of 6, and 12 bytes
    // against the 13 that header and screen descriptor take together.
    const refusal cases[] = {
        {"empty", {}},
        {"shorter than the header", {'G', 'I', 'F', '8', '9'}},
        {"GIF87a", older.bytes},
        {"another version", {'G', 'I', 'F', '8', '9', 'b', 1, 0, 1, 0, 0, 0, 0, 0x3B}},
        {"not a GIF", {'P', 'N', 'G', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B}},
        {"shorter than the screen descriptor", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0}},
        {"global table cut short", cutTable},
        {"nothing after the screen descriptor (128 calls find no block)", streamStart()},
        {"two graphic controls before one image", twoControls.bytes},
        {"a graphic control and no image", controlOnly.bytes},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.what);
        gifReader reader(initialDecodeCapacity);
        // A refusal is told by the result alone: no message is shown and no image is decoded.
        EXPECT_EQ(parse(reader, c.bytes, 0), std::vector<recordedMessage>{});
        EXPECT_EQ(reader.indexBuffers.size(), 0u);
    }
}

TEST(gifReaderParse, decodesTheScreenDescriptorAndGlobalTable)
{
    gifReader reader(initialDecodeCapacity);
    // 0xF8 is 1 111 1 000 in bits: the table flag, a resolution field of 7 (read as 8), the sort
    // flag, and a size field of 0, which means 2 entries. The width and height have two different
    // bytes each, so a wrong byte order shows.
    std::vector<uint8_t> bytes = streamStart(0x1234, 0x0102, 0xF8 | 0x00); // table of 2, resolution 8, sorted
    bytes[11] = 1;                                                         // background
    bytes[12] = 49;                                                        // aspect ratio
    append(bytes, {10, 20, 30, 40, 50, 60});
    // Holds an image and a trailer without a header, so the same bytes can follow either of the
    // two hand-built stream starts.
    gifWriter rest;
    image(rest, {0, 1, 1, 0}).trailer();
    append(bytes, rest.bytes);
    parse(reader, bytes, 1);
    const gifScreenDescriptor& screen = reader.screenDescriptor;
    EXPECT_EQ(screen.width, 0x1234);
    EXPECT_EQ(screen.height, 0x0102);
    EXPECT_EQ(screen.globalTableFlag, 1);
    EXPECT_EQ(screen.colorResolution, 8);
    EXPECT_EQ(screen.sortFlag, 1);
    EXPECT_EQ(screen.globalTableEntries, 2);
    EXPECT_EQ(screen.backgroundIndex, 1);
    // The raw descriptor begins after the six header bytes, so its byte 6 is the stream's byte 12,
    // the aspect ratio set above.
    EXPECT_EQ(reader.rawScreenDescriptor[6], 49);
    EXPECT_EQ(std::string(reader.header, reader.header + 6), "GIF89a");
    EXPECT_EQ(reader.globalColorTable[0], 10);
    EXPECT_EQ(reader.globalColorTable[5], 60);
    for (int i = 6; i < 768; ++i)
        ASSERT_EQ(reader.globalColorTable[i], 0) << "entries past the stream's keep their contents";

    gifReader unflagged(initialDecodeCapacity);
    // 0x37 is 0 011 0 111 in bits: no table, a resolution field of 3 (read as 4), not sorted, and
    // a size field of 7. The size is still reported as 256 entries, yet no table bytes are taken
    // from the stream: the image that follows at once is parsed.
    std::vector<uint8_t> noTable = streamStart(1, 1, 0x07 | 0x30);
    append(noTable, rest.bytes);
    parse(unflagged, noTable, 1);
    EXPECT_EQ(unflagged.screenDescriptor.globalTableFlag, 0);
    EXPECT_EQ(unflagged.screenDescriptor.globalTableEntries, 256);
    EXPECT_EQ(unflagged.screenDescriptor.colorResolution, 4);
    EXPECT_EQ(unflagged.screenDescriptor.sortFlag, 0);
}

TEST(gifReaderParse, aControlAnImageAndTheTrailerGiveOneDecodedImage)
{
    gifWriter writer;
    writer.header().screen({.width = 2, .height = 2}).graphicControl({.delayTime = 7});
    image(writer).trailer();
    gifReader reader(initialDecodeCapacity);
    EXPECT_EQ(parse(reader, writer.bytes, 1), std::vector<recordedMessage>{});
    EXPECT_EQ(reader.graphicControls.size(), 1u);
    EXPECT_EQ(reader.imageDescriptors.size(), 1u);
    ASSERT_EQ(reader.indexBuffers.size(), 1u);
    EXPECT_EQ(indicesOf(reader, 0), fourPixels);
    // The control and the image it applies to share the same number, here 0.
    EXPECT_EQ(reader.graphicControls.at(0)->delayTime, 7);
}

TEST(gifReaderParse, pairsEveryImageWithTheControlBeforeItOrAPlaceholder)
{
    gifWriter writer;
    // The first image has no control, the next two have one each, and the last control is followed
    // by the trailer. The comment extension between the second control and its image must not
    // break up the pair.
    writer.header().screen({.width = 2, .height = 2});
    image(writer, {0, 0, 0, 0}).graphicControl({.delayTime = 1});
    image(writer, {1, 1, 1, 1}).graphicControl({.delayTime = 2}).comment("between");
    image(writer, {2, 2, 2, 2}).graphicControl({.delayTime = 3}).trailer();
    gifReader reader(initialDecodeCapacity);
    parse(reader, writer.bytes, 1);
    ASSERT_EQ(reader.imageDescriptors.size(), 3u);
    ASSERT_EQ(reader.graphicControls.size(), 4u); // the last control has no image
    ASSERT_EQ(reader.rawGraphicControls.size(), 4u);
    // The placeholder is a null pointer in both control lists, so code that walks them has to
    // check for null before it reads a control.
    EXPECT_EQ(reader.graphicControls.at(0), nullptr);
    EXPECT_EQ(reader.rawGraphicControls.at(0), nullptr);
    for (uint32_t i = 1; i < 4; ++i) {
        EXPECT_EQ(reader.graphicControls.at(i)->delayTime, i);
        // A raw control starts with 0x21, 0xF9 and the block size 4, then the packed byte, so byte
        // 4 is the low byte of the delay time.
        EXPECT_EQ(reader.rawGraphicControls.at(i)[4], i);
    }
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(indicesOf(reader, i), std::vector<uint8_t>(4, uint8_t(i)));
}

TEST(gifReaderParse, decodesTheImagesCountedBeforeABlockItCannotRead)
{
    // The third image ends fewer than 10 bytes after its separator.
    for (bool secondFails : {false, true}) {
        SCOPED_TRACE(secondFails ? "second image damaged" : "second image sound");
        gifWriter writer;
        writer.header().screen({.width = 2, .height = 2});
        image(writer);
        if (secondFails)
            damagedImage(writer);
        else
            image(writer);
        writer.raw({0x2C, 0, 0, 0, 0});
        gifReader reader(initialDecodeCapacity);
        // The cut third image does not decide the result. It comes from the last image that was
        // counted, so it is 0 exactly when the second one is damaged.
        std::vector<recordedMessage> messages = parse(reader, writer.bytes, secondFails ? 0 : 1);
        // The block that could not be read leaves no entry behind, in the descriptors or in the
        // buffers.
        EXPECT_EQ(reader.imageDescriptors.size(), 2u);
        EXPECT_EQ(reader.indexBuffers.size(), 2u);
        if (secondFails) {
            // The decoder's message comes first and the reader's after it, once for the one
            // damaged image.
            EXPECT_EQ(messages, (std::vector<recordedMessage>{noStringAt7, decompressionFailed}));
        }
    }

    // Nothing after an extension of an unknown label is read.
    gifWriter unknown;
    // The unknown extension stands between two sound images. The first is kept and decoded with
    // result 1, and the second is not reached.
    unknown.header().screen({.width = 2, .height = 2});
    image(unknown).raw({0x21, 0x02, 0x00});
    image(unknown).trailer();
    gifReader reader(initialDecodeCapacity);
    parse(reader, unknown.bytes, 1);
    EXPECT_EQ(reader.imageDescriptors.size(), 1u);
    EXPECT_EQ(reader.indexBuffers.size(), 1u);
}

TEST(gifReaderParse, readsAtMost128Blocks)
{
    gifWriter writer;
    // The loop extension uses up one of the calls. It makes the count before the images odd, so
    // the walk stops between a control and its image and not after a whole pair.
    writer.header().screen({.width = 2, .height = 2}).loopForever();
    for (int i = 0; i < 100; ++i) {
        writer.graphicControl({.delayTime = uint16_t(i)});
        image(writer);
    }
    writer.trailer();
    gifReader reader(initialDecodeCapacity);
    parse(reader, writer.bytes, 1);
    // 1 application extension + 63 pairs + the 64th control make 128 calls.
    EXPECT_EQ(reader.imageDescriptors.size(), 63u);
    EXPECT_EQ(reader.indexBuffers.size(), 63u);
    EXPECT_EQ(reader.graphicControls.size(), 64u);
    // Delay times count up from 0 with the controls, so 63 identifies the 64th control, the one
    // whose image was not read.
    EXPECT_EQ(reader.graphicControls.at(63)->delayTime, 63);
}

TEST(gifReaderParse, theResultIsTheLastImagesAndEveryFailureIsShownInOrder)
{
    // The same two images in either order: one damaged, one sound. The messages are equal in both
    // cases, so it is the result that tells the order apart.
    struct orderCase {
        const char* what;
        bool lastFails;
        int32_t result;
    };
    for (orderCase c : {orderCase{"first fails", false, 1}, {"last fails", true, 0}}) {
        SCOPED_TRACE(c.what);
        gifWriter writer;
        writer.header().screen({.width = 2, .height = 2});
        if (c.lastFails) {
            image(writer);
            damagedImage(writer);
        } else {
            damagedImage(writer);
            image(writer);
        }
        writer.trailer();
        gifReader reader(initialDecodeCapacity);
        EXPECT_EQ(parse(reader, writer.bytes, c.result),
                  (std::vector<recordedMessage>{noStringAt7, decompressionFailed}));
        ASSERT_EQ(reader.indexBuffers.size(), 2u);
        // The damaged image keeps the three indices decoded before its failure, and the failure
        // does not touch the other image's buffer.
        EXPECT_EQ(indicesOf(reader, c.lastFails ? 1 : 0), (std::vector<uint8_t>{1, 1, 1}));
        EXPECT_EQ(indicesOf(reader, c.lastFails ? 0 : 1), fourPixels);
    }
}

TEST(gifReaderParse, anImageThatYieldsNoBufferKeepsItsPlace)
{
    gifWriter writer;
    writer.header().screen({.width = 2, .height = 2});
    image(writer, {3, 3, 3, 3});
    image(writer, {1, 2, 1, 2}).trailer();
    gifReader reader(initialDecodeCapacity);
    reader.reserveOutput(100001); // the first decode's reset must allocate
    // Lives outside the predicate and is captured by reference, so the state lasts from one
    // allocation to the next: the first large request fails and sets it, and later ones succeed.
    bool failed = false;
    std::vector<recordedMessage> messages;
    {
        // Only the first attempt at the decoder's block fails.
        failingAllocations failing([&failed](uint64_t, size_t size) {
            // The size filter leaves smaller allocations alone. Without it the one failure could
            // fall on some list or part made during the walk and not on the decoder's block.
            if (failed || size < 100001)
                return false;
            failed = true;
            return true;
        });
        messages = parse(reader, writer.bytes, 1);
    }
    // Three messages for one image: the decoder's reset, the failed decompression, and the missing
    // buffer. The result expected above is still 1, since the last image decodes.
    EXPECT_EQ(messages, (std::vector<recordedMessage>{{"gifDecompressor", "failed to init string table"},
                                                      decompressionFailed,
                                                      {"failed", "failed to decompress the raster data"}}));
    ASSERT_EQ(reader.indexBuffers.size(), 2u);
    // The entry is a null buffer of length 0. If it were left out, the second image's indices
    // would move to number 0 and no longer match its descriptor.
    EXPECT_EQ(reader.indexBuffers.at(0), nullptr);
    EXPECT_EQ(reader.indexBufferLengths.at(0), 0u);
    EXPECT_EQ(indicesOf(reader, 1), (std::vector<uint8_t>{1, 2, 1, 2}));
}

TEST(gifReaderParse, aFailedImageBlockDoesNotShiftTheImagesAfterIt)
{
    // An image whose data has total length 0 fails on its terminating 0
    // byte; the next read takes that byte and the next as a graphic control.
    gifWriter writer;
    writer.header().screen({.width = 2, .height = 2});
    writer.imageDescriptor({.width = 9, .height = 9}).raw({0x02, 0x00});
    // A graphic control without its 0x21: the terminating 0 byte written before it stands in that
    // place. Then come the label, size 4, a packed byte of 0, the delay 5, the transparent index
    // and the terminator.
    writer.raw({0xF9, 0x04, 0x00, 0x05, 0x00, 0x00, 0x00});
    writer.image({.width = 2, .height = 2}, fourPixels).trailer();
    gifReader reader(initialDecodeCapacity);
    parse(reader, writer.bytes, 1);
    ASSERT_EQ(reader.imageDescriptors.size(), 1u);
    // Width 2 and not 9 shows that the entry belongs to the second image and that the failed one
    // was not counted.
    EXPECT_EQ(reader.imageDescriptors.at(0)->width, 2);
    // These lists are read side by side under one image number. An entry of the failed image left
    // in any of them would pair the next image with the wrong data.
    EXPECT_EQ(reader.rawImageDescriptors.size(), 1u);
    EXPECT_EQ(reader.localColorTables.size(), 1u);
    EXPECT_EQ(reader.minimumCodeSizes.size(), 1u);
    EXPECT_EQ(reader.imageData.size(), 1u);
    ASSERT_EQ(reader.graphicControls.size(), 1u);
    EXPECT_EQ(reader.graphicControls.at(0)->delayTime, 5);
    EXPECT_EQ(indicesOf(reader, 0), fourPixels);
}

TEST(gifReaderParse, boundsAnImagesOutputByWhatItCanShow)
{
    // Ten pixels of data for a 2 x 2 image come out as five: still not 4.
    gifWriter longer;
    longer.header().screen({.width = 2, .height = 2});
    longer.imageDescriptor({.width = 2, .height = 2});
    longer.imageData(2, gifLzwEncode(std::vector<uint8_t>(10, 1), {.minimumCodeSize = 2})).trailer();
    gifReader reader(initialDecodeCapacity);
    parse(reader, longer.bytes, 1);
    // The bound is one more than the image's pixels, 2 * 2 + 1 = 5, so data that runs too long can
    // still be told from data that fits.
    EXPECT_EQ(indicesOf(reader, 0), std::vector<uint8_t>(5, 1));

    // An empty image still keeps one index of a stream that has some.
    gifWriter empty;
    empty.header().screen({});
    empty.imageDescriptor({.width = 0, .height = 0});
    empty.imageData(2, gifLzwEncode({1, 1, 1}, {.minimumCodeSize = 2})).trailer();
    gifReader emptyReader(initialDecodeCapacity);
    parse(emptyReader, empty.bytes, 1);
    // The same bound for no pixels: 0 * 0 + 1 = 1 of the three indices.
    EXPECT_EQ(indicesOf(emptyReader, 0), std::vector<uint8_t>(1, 1));

    // A huge descriptor with a few bytes of data takes no more memory.
    gifWriter huge;
    huge.header().screen({.width = 65535, .height = 65535});
    huge.imageDescriptor({.width = 65535, .height = 65535});
    huge.imageData(2, gifLzwEncode({1, 2, 3}, {.minimumCodeSize = 2})).trailer();
    gifReader hugeReader(initialDecodeCapacity);
    parse(hugeReader, huge.bytes, 1);
    EXPECT_EQ(indicesOf(hugeReader, 0), (std::vector<uint8_t>{1, 2, 3}));
    // The bound is a ceiling, not a reservation. For 65535 x 65535 pixels it lies above four
    // billion, while the buffer only has to hold the three indices the data gives.
    EXPECT_EQ(hugeReader.outputCapacity, initialDecodeCapacity);
}

TEST(gifReaderModel, clearPartsEmptiesTheListsAndKeepsTheScreen)
{
    gifReader fresh(16);
    // Clearing a reader that has parsed nothing, and clearing it twice, must both work.
    fresh.clearParts();
    fresh.clearParts();
    EXPECT_EQ(fresh.imageDescriptors.size(), 0u);

    gifWriter writer;
    writer.header().screen({.width = 3, .height = 1, .globalTable = {{9, 8, 7}, {6, 5, 4}}});
    // This image has a local table and no control, and the next one has a control and no local
    // table, so null entries turn up in different lists at different places.
    writer.image({.width = 3, .height = 1, .localTable = {{1, 1, 1}, {2, 2, 2}}}, {0, 1, 0});
    writer.graphicControl({});
    writer.image({.width = 3, .height = 1}, {1, 1, 0}).trailer();
    gifReader reader(16);
    parse(reader, writer.bytes, 1);
    ASSERT_EQ(reader.localColorTables.size(), 2u);
    EXPECT_NE(reader.localColorTables.at(0), nullptr);
    EXPECT_EQ(reader.localColorTables.at(1), nullptr);
    EXPECT_EQ(reader.graphicControls.at(0), nullptr);

    reader.clearParts(); // passes over the placeholders and the missing table
    for (uint32_t size :
         {reader.rawGraphicControls.size(), reader.graphicControls.size(), reader.rawImageDescriptors.size(),
          reader.imageDescriptors.size(), reader.localColorTables.size(), reader.minimumCodeSizes.size(),
          reader.imageData.size(), reader.imageDataSizes.size(), reader.indexBuffers.size(),
          reader.indexBufferLengths.size()})
        EXPECT_EQ(size, 0u);
    // The screen descriptor and the global table are not parts in the lists, so emptying leaves
    // them as the stream set them.
    EXPECT_EQ(reader.screenDescriptor.width, 3);
    EXPECT_EQ(reader.globalColorTable[0], 9);
    EXPECT_EQ(reader.globalColorTable[5], 4);
    reader.clearParts();

    parse(reader, writer.bytes, 1); // a second stream after emptying
    // Two, not four: the lists hold the second parse's images and nothing from the first.
    EXPECT_EQ(reader.indexBuffers.size(), 2u);
}

// Checks the model before any parse: the marker bytes the reader compares with, the zeroed screen
// and colour table, and the growth steps of its lists.
TEST(gifReaderModel, startsEmptyWithItsMarkers)
{
    gifPartDefenitions model;
    EXPECT_EQ(std::string(model.expectedSignature, model.expectedSignature + 6), "GIF89a");
    EXPECT_EQ(model.trailer, 0x3B);
    EXPECT_EQ(model.blockTerminator, 0x00);
    EXPECT_EQ(model.imageSeparator, 0x2C);
    // Each marker is a pair: the extension introducer 0x21, then the label listed at the same
    // place below.
    const uint8_t* markers[] = {model.graphicControlMarker, model.commentMarker, model.plainTextMarker,
                                model.applicationMarker};
    const uint8_t labels[] = {0xF9, 0xFE, 0x01, 0xFF};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(markers[i][0], 0x21);
        EXPECT_EQ(markers[i][1], labels[i]);
    }
    EXPECT_EQ(model.screenDescriptor.globalTableEntries, 0);
    EXPECT_EQ(model.globalColorTable[767], 0);
    // The lists of parts grow by one entry at a time here, while the list of data sizes uses the
    // default step.
    EXPECT_EQ(model.rawGraphicControls.growStep(), 1);
    EXPECT_EQ(model.indexBuffers.growStep(), 1);
    EXPECT_EQ(model.imageDataSizes.growStep(), growableArray<uint32_t>::defaultGrowth);
}

// Gives each test real files in the scratch folder and removes them afterwards, also when an
// assertion ends the test early.
class gifReaderFile : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::string path = (scratchFolder() / ("gifReaderFile-" + name)).string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        written.push_back(path);
        return path;
    }
    void TearDown() override
    {
        // A name written more than once is listed more than once. The later removals then find no
        // file, and their failure is ignored.
        for (const std::string& path : written)
            std::remove(path.c_str());
    }
    std::vector<std::string> written;
};

TEST_F(gifReaderFile, loadsAWholeFileAndLeavesTheCursorEmpty)
{
    gifWriter writer;
    writer.header().screen({.width = 2, .height = 2});
    image(writer).trailer();
    std::string path = write("good.gif", writer.bytes);
    messageRecorder boxes;
    gifReader reader(initialDecodeCapacity);
    EXPECT_EQ(reader.loadFile(widen(path)), 1);
    EXPECT_EQ(reader.streamData, nullptr);
    EXPECT_EQ(reader.streamLength, 0u);
    // The read position is back at 0 too, so nothing of the finished load is left in the cursor.
    EXPECT_EQ(reader.readPosition, 0u);
    EXPECT_EQ(indicesOf(reader, 0), fourPixels);
    EXPECT_EQ(boxes.messages(), std::vector<recordedMessage>{});
}

TEST_F(gifReaderFile, failsWithoutAMessageWhenTheFileCannotBeRead)
{
    gifWriter writer;
    writer.header().screen({.width = 2, .height = 2});
    image(writer).trailer();
    std::string good = write("again.gif", writer.bytes);
    std::string empty = write("empty.gif", {});
    messageRecorder boxes;
    gifReader reader(initialDecodeCapacity);
    EXPECT_EQ(reader.loadFile(widen((scratchFolder() / "gifReaderFile-missing.gif").string())), 0);
    EXPECT_EQ(reader.loadFile(widen(empty)), 0);
    EXPECT_EQ(reader.loadFile(widen(scratchFolder().string())), 0); // a directory
    {
        // Under the default rules the file is read into a block of exactly its own size, so
        // failing that size hits the file buffer. The same file loads in the test above, so the
        // content is not what makes it fail.
        failingAllocations failing(failingAllocations::ofSize(writer.bytes.size()));
        EXPECT_EQ(reader.loadFile(widen(good)), 0);
    }
    EXPECT_EQ(reader.streamData, nullptr);
    EXPECT_EQ(boxes.messages(), std::vector<recordedMessage>{});
    // None of the four failures leaves a part behind in the reader they share.
    EXPECT_EQ(reader.imageDescriptors.size(), 0u);
}

// What a standard parse made of image `image` (a number in the stream,
// wherever the reader holds it): its joined data and its decode.
void addImageModel(gifReader& reader, uint32_t image, std::vector<std::string>& model)
{
    // The lists are addressed by where the reader holds an image now, which differs from its
    // number in the stream once a listing parse has forgotten earlier images. decodeImage below
    // takes the number in the stream instead.
    const uint32_t at = reader.heldIndex(image);
    model.push_back(joinedImageData(reader, at));
    const gifDecodedImage decoded = reader.decodeImage(image);
    // The raw index bytes and the result go into one string, so a single comparison covers both.
    // Each image adds two strings to the model.
    model.push_back(std::string(decoded.indices, decoded.indices + decoded.length) + " " +
                    std::to_string(decoded.result));
}

// What a standard parse made of a stream: per image its joined data and the
// decode, then the warnings.
std::vector<std::string> standardModelOf(gifReader& reader)
{
    std::vector<std::string> model;
    for (uint32_t i = 0; i < reader.imageDescriptors.size(); ++i)
        addImageModel(reader, i, model);
    // The warnings go in after the loop because decoding an image can add some; taken earlier,
    // those would be missing.
    model.insert(model.end(), reader.warnings.begin(), reader.warnings.end());
    return model;
}

// A standard load joins each image's data inside the file's own buffer
// rather than copying it: cut at every length, the file gives the same data,
// indices and warnings as parsing the same bytes held by the caller, and a
// file buffer that cannot be had loads nothing.
TEST_F(gifReaderFile, aStandardLoadGivesWhatTheParseOfTheSameBytesGives)
{
    gifWriter writer;
    writer.header().screen({.width = 4, .height = 2, .globalTable = gifGrayPalette(4)}).comment("before");
    // Sub-blocks of 3 bytes split even these tiny images, so there are length bytes inside the
    // data for the load to take out.
    const gifImageOptions smallBlocks = {.subBlockSize = 3};
    writer.graphicControl({.delayTime = 5})
        .image({.width = 4, .height = 2}, {0, 1, 2, 3, 3, 2, 1, 0}, smallBlocks);
    writer.image({.left = 1, .width = 2, .height = 2, .localTable = gifGrayPalette(8)}, {7, 6, 5, 4}, smallBlocks);
    writer.image({.width = 4, .height = 1}, {1, 1, 2, 2}).trailer();
    messageRecorder boxes;
    // Starts at 13, the header's 6 bytes and the screen descriptor's 7, and ends with the whole
    // stream, so each later block is cut at each of its bytes.
    for (size_t length = 13; length <= writer.bytes.size(); ++length) {
        SCOPED_TRACE(length);
        const std::vector<uint8_t> bytes(writer.bytes.begin(), writer.bytes.begin() + long(length));
        gifReader held(initialDecodeCapacity), loaded(initialDecodeCapacity);
        held.rules = loaded.rules = gifRules::standard;
        // The result is not fixed for a given cut; the load just has to return what the parse of
        // the held bytes returned.
        const int32_t heldResult = held.parseStream(bytes.data(), uint32_t(bytes.size()));
        EXPECT_EQ(loaded.loadFile(widen(write("cut.gif", bytes))), heldResult);
        EXPECT_EQ(standardModelOf(loaded), standardModelOf(held));
        EXPECT_EQ(loaded.streamData, nullptr);
    }
    gifReader reader(initialDecodeCapacity);
    reader.rules = gifRules::standard;
    const std::string path = write("whole.gif", writer.bytes);
    {
        // Under the standard rules the file's buffer is a block of the part arena, so its size is
        // the file's plus the arena's link bytes.
        failingAllocations failing(failingAllocations::ofSize(gifPartArena::linkBytes + writer.bytes.size()));
        EXPECT_EQ(reader.loadFile(widen(path)), 0);
    }
    EXPECT_EQ(reader.imageDescriptors.size(), 0u);
    // The reader whose load failed is used again, which shows that the failure left it able to
    // load.
    EXPECT_EQ(reader.loadFile(widen(path)), 1);
    EXPECT_EQ(reader.imageDescriptors.size(), 3u);
    EXPECT_EQ(boxes.messages(), std::vector<recordedMessage>{});
}

// A caller that keeps its bytes gets each image's data read where it lies,
// in its sub-blocks: no copy of it is made, and the data, indices and
// warnings are those of the joined copy, with sub-blocks of 1, 2 and 255
// bytes (a code then spans up to three), an empty sub-block that ends the
// data early, and the stream cut at every length.
TEST(gifReaderKeptBytes, imagesReadWhereTheyLieDecodeAsTheirJoinedCopy)
{
    std::mt19937 random(3);
    std::vector<uint8_t> noise(64 * 48);
    for (uint8_t& pixel : noise)
        pixel = uint8_t(random() % 16);
    struct keptCase {
        const char* what;
        std::vector<uint8_t> bytes;
        bool cutEverywhere;
    };
    std::vector<keptCase> cases;
    // Each size gets a noisy image with many sub-blocks and a tiny one after it. Only the streams
    // with sub-blocks of 1 and 2 bytes are cut at every length; the other two are parsed whole.
    for (int size : {1, 2, 255, 7}) {
        gifWriter writer;
        writer.header().screen({.width = 64, .height = 48, .globalTable = gifGrayPalette(16)});
        writer.image({.width = 64, .height = 48}, noise, {.subBlockSize = size});
        writer.image({.left = 1, .width = 4, .height = 2}, {1, 2, 3, 4, 5, 6, 7, 8}, {.subBlockSize = size});
        writer.trailer();
        cases.push_back({"sub-blocks of one size", writer.bytes, size <= 2});
    }
    {
        // An empty sub-block after the first ends the image's data there;
        // what follows it is no block, and the walk ends.
        gifWriter writer;
        writer.header().screen({.width = 4, .height = 4, .globalTable = gifGrayPalette(4)});
        const std::vector<uint8_t> data = gifLzwEncode(std::vector<uint8_t>(16, 2), {.minimumCodeSize = 2});
        writer.imageDescriptor({.width = 4, .height = 4}).u8(2);
        // The first data byte stands alone, then comes a length of 0, which reads as the
        // terminator. The rest of the data lies behind it, where a block would be expected.
        writer.subBlockList({{data.begin(), data.begin() + 1}, {}, {data.begin() + 1, data.end()}}).trailer();
        cases.push_back({"an empty sub-block inside the data", writer.bytes, true});
    }
    for (const keptCase& c : cases) {
        // A case that is not cut everywhere starts at its full length, so the loop runs once.
        for (size_t length = c.cutEverywhere ? 13 : c.bytes.size(); length <= c.bytes.size(); ++length) {
            SCOPED_TRACE(::testing::Message() << c.what << ", " << c.bytes.size() << " bytes cut to " << length);
            // Exactly the bytes given, so a read past them shows.
            const std::vector<uint8_t> bytes(c.bytes.begin(), c.bytes.begin() + long(length));
            gifReader kept(initialDecodeCapacity), copied(initialDecodeCapacity);
            kept.rules = copied.rules = gifRules::standard;
            kept.callerKeepsBytes = true;
            EXPECT_EQ(kept.parseStream(bytes.data(), uint32_t(bytes.size())),
                      copied.parseStream(bytes.data(), uint32_t(bytes.size())));
            // The model joins the data of both readers before comparing, so data with length bytes
            // in between and data without them come out equal if they hold the same bytes.
            EXPECT_EQ(standardModelOf(kept), standardModelOf(copied));
            EXPECT_TRUE(kept.imageDataInSubBlocks);
            EXPECT_FALSE(copied.imageDataInSubBlocks);
            for (uint32_t i = 0; i < kept.imageData.size(); ++i) {
                const uint8_t* data = kept.imageData.at(i);
                // An image may have no data at all when the stream is cut, so a null entry is
                // passed over and not counted as a copy.
                if (data) // no copy: the data lies in the caller's bytes
                    EXPECT_TRUE(data >= bytes.data() && data < bytes.data() + bytes.size());
            }
        }
    }
}

// A listing parse of kept bytes reads every batch's images where they lie,
// and lists them as the parse that copies them does.
TEST(gifReaderKeptBytes, aListingParseReadsEveryBatchWhereItLies)
{
    gifWriter writer;
    writer.header().screen({.width = 2, .height = 2, .globalTable = gifGrayPalette(4)});
    // 1500 images are more than one batch of 1024, so the second batch is checked as well as the
    // first.
    for (uint32_t i = 0; i < 1500; ++i)
        writer.image({.width = 2, .height = 2}, {uint8_t(i % 4), 1, 2, 3}, {.subBlockSize = 1});
    const std::vector<uint8_t> bytes = writer.trailer().bytes;
    gifReader kept(initialDecodeCapacity), copied(initialDecodeCapacity);
    kept.rules = copied.rules = gifRules::standard;
    kept.callerKeepsBytes = true;
    std::vector<std::string> keptImages, copiedImages;
    copied.parseStreamListing(bytes.data(), uint32_t(bytes.size()),
                              [&](uint32_t image) { addImageModel(copied, image, copiedImages); });
    kept.parseStreamListing(bytes.data(), uint32_t(bytes.size()), [&](uint32_t image) {
        // The lists hold just the current batch, so the image's number in the stream has to be
        // turned into its place there first.
        const uint8_t* data = kept.imageData.at(kept.heldIndex(image));
        EXPECT_TRUE(kept.imageDataInSubBlocks && data >= bytes.data() && data < bytes.data() + bytes.size())
            << "image " << image;
        addImageModel(kept, image, keptImages);
    });
    // Two strings per image, so 1500 images give 3000. This guards against both lists being
    // equally short.
    EXPECT_EQ(keptImages.size(), 3000u);
    EXPECT_EQ(keptImages, copiedImages);
    EXPECT_EQ(kept.warnings, copied.warnings);
}

// A parse that lists each image to a caller and forgets it a batch at a
// time gives every image, every warning and every stream-wide value the
// whole parse gives, numbered past the images it forgot: over three
// batches, with damaged images at a batch's edges, a loop count late in
// the stream, and the walk ended by the images limit or cut inside an image.
TEST(gifReaderListing, givesEveryImageAsTheWholeParseListsIt)
{
    gifWriter writer;
    writer.header().screen({.width = 2, .height = 2, .globalTable = gifGrayPalette(4)});
    // Data for a single pixel, put into 2 x 2 images below so that they decode with a warning.
    const std::vector<uint8_t> short2x2 = gifLzwEncode({1}, {.minimumCodeSize = 2});
    for (uint32_t i = 0; i < 2600; ++i) {
        if (i % 3 == 0)
            writer.graphicControl({.delayTime = uint16_t(i % 7)});
        // With batches of 1024, image 1023 ends the first batch and 1024 begins the second; 2049
        // is the second image of the third.
        if (i == 1023 || i == 1024 || i == 2049) // one pixel of four: a decoding warning
            writer.imageDescriptor({.width = 2, .height = 2}).imageData(2, short2x2);
        else
            image(writer);
        if (i == 2300)
            writer.loopForever(3);
    }
    const std::vector<uint8_t> whole = writer.trailer().bytes;
    // The last three bytes are the trailer, the terminator of the last image's data and the final
    // data byte, so the cut falls inside that data.
    const std::vector<uint8_t> cut(whole.begin(), whole.end() - 3);
    struct listingCase {
        const char* what;
        // A reference, so the streams above have to outlive the cases; they are declared before
        // them for that reason.
        const std::vector<uint8_t>& bytes;
        uint64_t images; // the images limit
    };
    // The limit of 2100 still leaves more than two batches, and it ends the walk before the loop
    // extension written after image 2300. A limit of 1 << 20 is far above the 2600 images.
    const listingCase cases[] = {{"whole", whole, 1u << 20},
                                 {"past the images limit", whole, 2100},
                                 {"cut inside the last image", cut, 1u << 20}};
    for (const listingCase& c : cases) {
        SCOPED_TRACE(c.what);
        gifReader held(initialDecodeCapacity), listing(initialDecodeCapacity);
        held.rules = listing.rules = gifRules::standard;
        held.limits.images = listing.limits.images = c.images;
        // The whole parse: the walk's warnings, then each image and its decoding's.
        const int32_t heldResult = held.parseStream(c.bytes.data(), uint32_t(c.bytes.size()));
        // The walk's warnings are set aside and cleared here, so that held.warnings afterwards
        // holds just what decoding adds.
        const std::vector<std::string> heldWalk = held.warnings;
        held.warnings.clear();
        std::vector<std::string> heldImages;
        for (uint32_t i = 0; i < held.imageDescriptors.size(); ++i)
            addImageModel(held, i, heldImages);
        std::vector<std::string> walk, images, decoding;
        // Moves the listing's warnings into one of two lists and empties the source, so no warning
        // is counted twice.
        auto take = [&](std::vector<std::string>& into) {
            into.insert(into.end(), listing.warnings.begin(), listing.warnings.end());
            listing.warnings.clear();
        };
        uint32_t next = 0;
        const int32_t result =
            listing.parseStreamListing(c.bytes.data(), uint32_t(c.bytes.size()), [&](uint32_t image) {
                // Numbers go on across batches: the first image of the second batch is 1024, not
                // 0.
                EXPECT_EQ(image, next++);
                EXPECT_LE(listing.imageDescriptors.size(), 1024u);
                // The order matters. Warnings present before the decode come from the walk, and
                // those after it from this image's decoding; without this first take the two would
                // end up in one list.
                take(walk);
                addImageModel(listing, image, images);
                take(decoding);
            });
        // Collects what the walk reported after the last image was listed, such as the end of a
        // cut stream.
        take(walk);
        EXPECT_EQ(result, heldResult);
        EXPECT_EQ(next, held.imageDescriptors.size());
        EXPECT_EQ(listing.imagesListed(), next);
        // Shows that batches really were dropped; without it the comparison would also pass if
        // every image had been held to the end.
        EXPECT_GT(listing.imagesForgotten, 0u);
        EXPECT_EQ(images, heldImages);
        EXPECT_EQ(walk, heldWalk);
        EXPECT_EQ(decoding, held.warnings);
        EXPECT_EQ(listing.plays, held.plays);
        EXPECT_EQ(listing.limitPassed, held.limitPassed);
    }
}

} // namespace
