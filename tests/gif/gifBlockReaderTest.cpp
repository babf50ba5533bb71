// readNextBlock: the result and the position it leaves for every kind of
// block and every way a block can fail, and what it stores in the model.
#include <gtest/gtest.h>

#include "gif/gifReader.h"
#include "tests/gif/gifTestSupport.h"

namespace {

// Feeds small hand-built byte streams to the reader one block at a time. The fixture owns the
// bytes and points the reader at them; each read rewinds the cursor, but parts stored by earlier
// reads stay until cleared, so a second read in a test is found at index 1. One table-driven test
// checks the marker and cursor for sound and broken blocks, two tests check the decoded parts byte
// by byte, and the last makes a chosen allocation size fail. The cursor matters as much as the
// result, because the same noBlock is returned for every failure and only the position tells how
// far the reading got.
constexpr int32_t noBlock = gifReader::noBlock;

// A reader whose cursor points into the test's bytes for one call.
class blockReading : public ::testing::Test {
protected:
    int32_t read(const std::vector<uint8_t>& bytes, uint32_t start = 0)
    {
        // The bytes are copied into the fixture first, so a temporary passed by the caller can go
        // while the reader still points at valid memory.
        stream = bytes;
        reader.streamData = stream.data();
        reader.streamLength = uint32_t(stream.size());
        reader.readPosition = start;
        return reader.readNextBlock();
    }
    // Goes on from wherever the last read left the cursor, with the same bytes.
    int32_t readAgain() { return reader.readNextBlock(); }
    // The vector is declared after the reader and so is destroyed before it; clearing the pointer
    // here keeps the reader from being destroyed with a pointer to freed bytes.
    void TearDown() override
    {
        reader.streamData = nullptr; // the bytes are the test's
        reader.streamLength = 0;
        reader.readPosition = 0;
    }
    // The six lists run in parallel, one entry in each per image, so a failed image has to leave
    // all of them as they were or later indices would no longer match.
    void expectNoImageEntries()
    {
        EXPECT_EQ(reader.rawImageDescriptors.size(), 0u);
        EXPECT_EQ(reader.imageDescriptors.size(), 0u);
        EXPECT_EQ(reader.localColorTables.size(), 0u);
        EXPECT_EQ(reader.minimumCodeSizes.size(), 0u);
        EXPECT_EQ(reader.imageData.size(), 0u);
        EXPECT_EQ(reader.imageDataSizes.size(), 0u);
    }

    gifReader reader{64};
    std::vector<uint8_t> stream;
};

// An image descriptor at (0, 0) of 1 x 1 with the given packed byte.
std::vector<uint8_t> descriptor(uint8_t packed = 0) { return {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, packed}; }

std::vector<uint8_t> joined(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> bytes;
    for (const std::vector<uint8_t>& part : parts)
        append(bytes, part);
    return bytes;
}

std::vector<uint8_t> filler(size_t count, uint8_t value = 0x11) { return std::vector<uint8_t>(count, value); }

struct positionCase {
    const char* what;
    std::vector<uint8_t> bytes;
    // Where the cursor is set before the read; the position below is where it must be afterwards,
    // counted from the start of the bytes and not from here.
    uint32_t start;
    int32_t result;
    uint32_t position;
};

TEST_F(blockReading, returnsTheBlocksMarkerAndLeavesThePositionWhereTheNextReadGoesOn)
{
    // A fixed-size header that is cut short leaves the cursor where it was, while later failures
    // leave it past what was already taken. Packed byte 0x81 declares 4 table entries, 12 bytes;
    // with 8 present, two whole entries are read and the cursor stops at 10 + 6 = 16. Image data
    // that fails leaves it at 11, after the descriptor and the code size, whichever sub-block is
    // at fault. A good image with a 2-entry table ends at 10 + 6 + 1 + 4 = 21.
    const std::vector<positionCase> cases = {
        {"empty stream", {}, 0, noBlock, 0},
        {"position at the end", {0x3B, 0x3B}, 2, noBlock, 2},
        {"the trailer as the last byte", {0x00, 0x3B}, 1, 0x3B, 2},
        {"a single last byte that is not the trailer", {0x00, 0x99}, 1, noBlock, 2},
        {"an unknown label", {0x21, 0x02, 0x00}, 0, noBlock, 0},
        {"empty comment", {0x21, 0xFE, 0x00}, 0, 0xFE, 3},
        {"comment with two sub-blocks", {0x21, 0xFE, 0x02, 'h', 'i', 0x01, '!', 0x00, 0x3B}, 0, 0xFE, 8},
        {"any first byte before a known label", {0x00, 0xFE, 0x00}, 0, 0xFE, 3},
        {"comment without its terminator", {0x21, 0xFE}, 0, noBlock, 2},
        {"comment sub-block past the end", {0x21, 0xFE, 0x05, 'a', 'b'}, 0, noBlock, 3},
        {"plain text", joined({{0x21, 0x01, 0x0C}, filler(12), {0x03}, filler(3), {0x00}}), 0, 0x01, 20},
        {"plain text header cut short", joined({{0x21, 0x01, 0x0C}, filler(11)}), 0, noBlock, 0},
        {"application", joined({{0x21, 0xFF, 0x0B}, filler(11), {0x03}, filler(3), {0x00}}), 0, 0xFF, 19},
        {"application header cut short", joined({{0x21, 0xFF, 0x0B}, filler(10)}), 0, noBlock, 0},
        {"graphic control", {0x21, 0xF9, 0x04, 0x09, 0x0A, 0x00, 0x05, 0x00, 0x3B}, 0, 0xF9, 8},
        {"graphic control taken as 8 bytes whatever its size byte says",
         {0x21, 0xF9, 0x07, 0, 0, 0, 0, 0x55, 0x3B},
         0,
         0xF9,
         8},
        {"graphic control cut short", {0x21, 0xF9, 0x04, 0, 0, 0, 0}, 0, noBlock, 0},
        {"image", joined({descriptor(), {0x02, 0x02, 0x44, 0x01, 0x00}}), 0, 0x2C, 15},
        {"image after other bytes", joined({{0x3B, 0x3B}, descriptor(), {0x02, 0x02, 0x44, 0x01, 0x00}}), 2, 0x2C,
         17},
        {"image of two sub-blocks", joined({descriptor(), {0x02, 0x01, 0x44, 0x01, 0x01, 0x00}}), 0, 0x2C, 16},
        {"image introduced by any byte before 0x2C", joined({{0x07}, filler(9, 0x2C), {0x02, 0x01, 0x44, 0x00}}),
         0, 0x2C, 14},
        {"image with a 2-entry local table", joined({descriptor(0x80), filler(6), {0x02, 0x02, 0x44, 0x01, 0x00}}),
         0, 0x2C, 21},
        {"image descriptor cut short", {0x2C, 0, 0, 0, 0, 1, 0, 1, 0}, 0, noBlock, 0},
        {"local table cut short after two whole entries", joined({descriptor(0x81), filler(8)}), 0, noBlock, 16},
        {"no minimum code size", descriptor(), 0, noBlock, 10},
        {"no minimum code size after the local table", joined({descriptor(0x80), filler(6)}), 0, noBlock, 16},
        {"image data past the end", joined({descriptor(), {0x02, 0x05, 0x01, 0x02}}), 0, noBlock, 11},
        {"image data without its terminator", joined({descriptor(), {0x02, 0x01, 0x44}}), 0, noBlock, 11},
        {"image data of total length 0", joined({descriptor(), {0x02, 0x00, 0x3B}}), 0, noBlock, 11},
    };
    for (const positionCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(read(c.bytes, c.start), c.result);
        EXPECT_EQ(reader.readPosition, c.position);
        // A failure that did not move the cursor must repeat itself, so a caller looping over
        // blocks has to stop on noBlock and not wait for the position to reach the end.
        if (c.result == noBlock && c.position == c.start) {
            EXPECT_EQ(readAgain(), noBlock); // stuck at the same place
            EXPECT_EQ(reader.readPosition, c.start);
        }
        if (c.result != 0x2C)
            expectNoImageEntries(); // a failed image takes its entries back
        // Images read successfully leave their entries behind, which would fail the empty-list
        // check of the next case.
        reader.clearParts();
    }
}

TEST_F(blockReading, storesTheGraphicControlAsCopiedAndDecoded)
{
    // Packed byte 0x09 is 00001001 in binary: bits 2 to 4 give disposal 2, bit 1 user input 0, bit
    // 0 transparency 1. The delay is little-endian, so 0x0A, 0x00 is 10.
    ASSERT_EQ(read({0x21, 0xF9, 0x04, 0x09, 0x0A, 0x00, 0x05, 0x00}), 0xF9);
    ASSERT_EQ(reader.graphicControls.size(), 1u);
    ASSERT_EQ(reader.rawGraphicControls.size(), 1u);
    const gifGraphicControl& control = *reader.graphicControls.at(0);
    EXPECT_EQ(control.disposalMethod, 2);
    EXPECT_EQ(control.userInputFlag, 0);
    EXPECT_EQ(control.transparencyFlag, 1);
    EXPECT_EQ(control.delayTime, 10);
    EXPECT_EQ(control.transparentIndex, 5);
    EXPECT_EQ(std::vector<uint8_t>(reader.rawGraphicControls.at(0), reader.rawGraphicControls.at(0) + 8), stream);
    EXPECT_EQ(std::vector<uint8_t>(reader.lastRawGraphicControl, reader.lastRawGraphicControl + 8), stream);

    // Packed byte 0x1E is 00011110, which gives disposal 7, user input 1 and transparency 0; the
    // disposal is stored as read, even at its largest value. Unequal delay bytes 0x34, 0x12 show
    // the byte order.
    ASSERT_EQ(read({0x21, 0xF9, 0x04, 0x1E, 0x34, 0x12, 0xFF, 0x00}), 0xF9);
    const gifGraphicControl& second = *reader.graphicControls.at(1);
    EXPECT_EQ(second.disposalMethod, 7);
    EXPECT_EQ(second.userInputFlag, 1);
    EXPECT_EQ(second.transparencyFlag, 0);
    EXPECT_EQ(second.delayTime, 0x1234);
    EXPECT_EQ(second.transparentIndex, 255);
}

TEST_F(blockReading, storesTheImageDescriptorTablesCodeSizeAndJoinedData)
{
    // Packed byte 0xC3 is 11000011: local table, interlaced, not sorted, size field 3, hence 2 to
    // the power 3 + 1 = 16 entries. Every coordinate byte differs, so swapped bytes or fields
    // would show.
    std::vector<uint8_t> bytes = {0x2C, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xC3};
    for (int entry = 0; entry < 16; ++entry)
        append(bytes, {uint8_t(entry), uint8_t(entry + 100), uint8_t(entry + 200)});
    // Code size 4, then sub-blocks of 3 and 2 bytes that must be stored as one run of 5, without
    // their length bytes.
    append(bytes, {0x04, 0x03, 'a', 'b', 'c', 0x02, 'd', 'e', 0x00});
    ASSERT_EQ(read(bytes), 0x2C);
    const gifImageDescriptor& image = *reader.imageDescriptors.at(0);
    EXPECT_EQ(image.left, 0x0201);
    EXPECT_EQ(image.top, 0x0403);
    EXPECT_EQ(image.width, 0x0605);
    EXPECT_EQ(image.height, 0x0807);
    EXPECT_EQ(image.localTableFlag, 1);
    EXPECT_EQ(image.interlaceFlag, 1);
    EXPECT_EQ(image.sortFlag, 0);
    EXPECT_EQ(image.localTableSize, 3);
    EXPECT_EQ(std::vector<uint8_t>(reader.rawImageDescriptors.at(0), reader.rawImageDescriptors.at(0) + 10),
              std::vector<uint8_t>(bytes.begin(), bytes.begin() + 10));
    const uint8_t* table = reader.localColorTables.at(0);
    for (int entry = 0; entry < 16; ++entry) {
        EXPECT_EQ(table[3 * entry], entry);
        EXPECT_EQ(table[3 * entry + 2], entry + 200);
    }
    // The stored table has room for 256 entries of 3 bytes whatever the image declares; the 16
    // here fill the first 48 bytes.
    for (int i = 48; i < 768; ++i)
        ASSERT_EQ(table[i], 0) << "entries past those declared are zero";
    EXPECT_EQ(*reader.minimumCodeSizes.at(0), 4);
    EXPECT_EQ(reader.imageDataSizes.at(0), 5u);
    EXPECT_EQ(std::string(reader.imageData.at(0), reader.imageData.at(0) + 5), "abcde");
    EXPECT_EQ(reader.readPosition, bytes.size());

    // Packed byte 0x23 has the sort bit and size bits 3 but no table flag, so the size must decode
    // as 0.
    ASSERT_EQ(read(joined({{0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x23}, {0x02, 0x01, 0x44, 0x00}})), 0x2C);
    const gifImageDescriptor& plain = *reader.imageDescriptors.at(1);
    EXPECT_EQ(plain.localTableFlag, 0);
    EXPECT_EQ(plain.interlaceFlag, 0);
    EXPECT_EQ(plain.sortFlag, 1);
    EXPECT_EQ(plain.localTableSize, 0);
    // An image without a table still takes an entry, a null one, which keeps the lists in step.
    EXPECT_EQ(reader.localColorTables.at(1), nullptr);
}

TEST_F(blockReading, aBlockWithoutMemoryFailsWhereItsPositionSays)
{
    const std::vector<uint8_t> control = {0x21, 0xF9, 0x04, 0, 0, 0, 0, 0};
    const std::vector<uint8_t> image = joined({descriptor(0x80), filler(6), {0x02, 0x03, 1, 2, 3, 0x00}});
    struct memoryCase {
        const char* what;
        // Refers to one of the two vectors above, which therefore have to outlive the cases.
        const std::vector<uint8_t>& bytes;
        size_t failingSize;
        uint32_t position;
    };
    // The cursor moves past a graphic control or descriptor before its copies are made, hence 8
    // and 10 even though nothing is kept. The table's memory is taken before its entries are read,
    // so that failure stays at 10; the code size fails at 10 + 6 = 16 and the joined data at 17,
    // before its sub-blocks.
    const memoryCase cases[] = {
        {"graphic control copy", control, 8, 8},
        {"graphic control record", control, sizeof(gifGraphicControl), 8},
        {"image descriptor copy", image, 10, 10},
        {"image descriptor record", image, sizeof(gifImageDescriptor), 10},
        {"local table", image, 768, 10},
        {"minimum code size", image, 1, 16},
        {"image data", image, 3, 17},
    };
    for (const memoryCase& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The inner scope limits the failing allocations to this one read, so the checks below
            // run with memory available.
            failingAllocations failing(failingAllocations::ofSize(c.failingSize));
            EXPECT_EQ(read(c.bytes), noBlock);
        }
        EXPECT_EQ(reader.readPosition, c.position);
        EXPECT_EQ(reader.graphicControls.size(), 0u);
        // When the second allocation fails, the copy already made has to be taken back too.
        // Nothing is cleared between cases, so a leftover would also show in the next one.
        EXPECT_EQ(reader.rawGraphicControls.size(), 0u);
        expectNoImageEntries();
    }
}

} // namespace
