// The gifframes program as a user runs it: the built binary on GIFs made by
// our writer, checking its JSON, the files it writes, its messages on
// standard error and its exit status, for good files, damaged files, files
// that are not GIFs at all, and bad usage.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/gifwrite/gifWriter.h"
#include "tests/support/scratchFolder.h"
#include "tests/support/fileRead.h"

namespace fs = std::filesystem;

namespace {

// The status is the exit status of gifframes, not that of the shell that started it.
struct runResult {
    int status;
    std::string out;
    std::string err;
};

void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A final newline adds no empty last line, so "a\n" and "a" both count as one line and empty text
// as none. The tests that count messages rely on this.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);)
        out.push_back(line);
    return out;
}

// Two images: the first with a graphic control, the second interlaced with a local table.
const std::vector<uint8_t> firstIndices = {0, 1, 2, 3, 2, 1};
// Twelve indices fill a 4 by 3 image, and the highest, 7, is the last entry of its 8-entry local
// table.
const std::vector<uint8_t> secondIndices = {7, 6, 5, 4, 3, 2, 1, 0, 1, 3, 5, 7};

std::vector<uint8_t> twoImageGif()
{
    return gifWriter()
        .header()
        .screen({.width = 8, .height = 6, .globalTable = gifGrayPalette(4), .backgroundIndex = 2})
        .graphicControl({.disposalMethod = 2,
                         .userInputFlag = 1,
                         .transparencyFlag = 1,
                         .delayTime = 10,
                         .transparentIndex = 3})
        .image({.left = 1, .top = 2, .width = 3, .height = 2}, firstIndices)
        .comment("between the images")
        .image({.width = 4, .height = 3, .localTable = gifGrayPalette(8), .interlaceFlag = 1}, secondIndices)
        .trailer()
        .bytes;
}

// Three images; the one at `failing` carries codes clear, 1, 7, 7, end, which
// decode to 1, 1, 1 and then fail (7 has no string).
std::vector<uint8_t> gifWithFailingImage(int failing)
{
    gifWriter w;
    w.header().screen({.width = 3, .height = 1, .globalTable = gifGrayPalette(4)});
    for (int i = 0; i < 3; ++i) {
        // With minimum code size 2 the codes start 3 bits wide, and 4 means clear and 5 end. Read
        // from the lowest bit up, 0xCC 0x5F gives 4, 1, 7, 7, 5. The first 7 is the next free
        // string, which repeats 1 twice; the second 7 comes before that entry's successor and the
        // failing code stops the image at three indices.
        if (i == failing)
            w.imageDescriptor({.width = 3, .height = 1}).imageData(2, {0xCC, 0x5F});
        else
            w.image({.width = 3, .height = 1}, {2, 1, 0});
    }
    return w.trailer().bytes;
}

// This is compared byte for byte, so member order, indentation and the final newline all count. An
// absent local table or graphic control appears as null, and each indexLength is width times
// height: 3 * 2 = 6 and 4 * 3 = 12.
const char* expectedTwoImageInfo = R"({
  "version": "GIF89a",
  "width": 8,
  "height": 6,
  "globalTableFlag": 1,
  "globalTableEntries": 4,
  "backgroundIndex": 2,
  "result": 1,
  "images": [
    {
      "left": 1,
      "top": 2,
      "width": 3,
      "height": 2,
      "interlaceFlag": 0,
      "localTableEntries": null,
      "minimumCodeSize": 2,
      "graphicControl": {
        "disposalMethod": 2,
        "userInputFlag": 1,
        "transparencyFlag": 1,
        "delayTime": 10,
        "transparentIndex": 3
      },
      "decodeResult": 1,
      "indexLength": 6
    },
    {
      "left": 0,
      "top": 0,
      "width": 4,
      "height": 3,
      "interlaceFlag": 1,
      "localTableEntries": 8,
      "minimumCodeSize": 3,
      "graphicControl": null,
      "decodeResult": 1,
      "indexLength": 12
    }
  ]
}
)";

class gifframesProgram : public testing::Test {
protected:
    fs::path dir;

    void SetUp() override
    {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        dir = scratchFolder() / (std::string("gifframes-") + info->test_suite_name() + "-" + info->name());
        // An earlier run that was cut short may have left this folder behind, since TearDown did
        // not get to run.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Returning the path lets a test write a file inside the argument list of run(): the arguments
    // are built before the command starts.
    fs::path file(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        fs::path p = dir / name;
        writeBytes(p, bytes);
        return p;
    }

    // `outputTo`, when given, is where standard output goes instead (then read as "").
    runResult run(const std::vector<std::string>& args, const fs::path& outputTo = {})
    {
        std::string command = std::string("'") + GIFFRAMES_PATH + "'";
        for (const std::string& a : args)
            command += " '" + a + "'";
        fs::path out = outputTo.empty() ? dir / "stdout" : outputTo, err = dir / "stderr", status = dir / "status";
        // std::system runs the line with sh; the status comes back through a file.
        command += " >'" + out.string() + "' 2>'" + err.string() + "'; echo $? >'" + status.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        runResult r{std::stoi(readText(status)), outputTo.empty() ? readText(out) : "", readText(err)};
        if (outputTo.empty())
            fs::remove(out);
        fs::remove(err);
        fs::remove(status);
        return r;
    }
};

} // namespace

TEST_F(gifframesProgram, infoDescribesEveryImageInStreamOrder)
{
    runResult r = run({"info", "--rules", "classic", file("two.gif", twoImageGif()).string()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, expectedTwoImageInfo);
    EXPECT_EQ(r.err, "");
}

// A document that standard output cannot take is a failure with its
// reason, never a success with the document lost, in either form and
// under either rule set.
TEST_F(gifframesProgram, infoThatCannotWriteItsDocumentFailsWithTheReason)
{
    const std::string gif = file("two.gif", twoImageGif()).string();
    for (const char* rules : {"standard", "classic"}) {
        for (bool lines : {false, true}) {
            std::vector<std::string> args = {"info", gif, "--rules", rules};
            if (lines)
                args.push_back("--lines");
            SCOPED_TRACE(testing::PrintToString(args));
            runResult r = run(args, "/dev/full");
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "gifframes: standard output: No space left on device\n");
        }
    }
}

TEST_F(gifframesProgram, infoReportsEachImagesDecodeResultAndTheComponentsMessagesInOrder)
{
    struct failingCase {
        int failing;
        int status;
        const char* results; // decodeResult of images 0, 1, 2
    };
    // The overall result and the exit status follow the last image alone: a failure in image 1
    // still gives status 0, while a failure in image 2 gives status 1.
    for (failingCase c : {failingCase{1, 0, "101"}, failingCase{2, 1, "110"}}) {
        SCOPED_TRACE(c.failing);
        fs::path gif = file("failing.gif", gifWithFailingImage(c.failing));
        runResult r = run({"info", gif.string(), "--rules", "classic"});
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.out.find(std::string("\"result\": ") + (c.status == 0 ? "1" : "0")), std::string::npos);
        size_t at = 0;
        for (int i = 0; i < 3; ++i) {
            at = r.out.find("\"decodeResult\": ", at);
            ASSERT_NE(at, std::string::npos);
            // Sixteen is the length of the searched text, quotes, colon and space included, so
            // `at` now stands on the digit. The next search starts from there and finds the
            // following image; the 15 below does the same for indexLength.
            at += 16;
            EXPECT_EQ(r.out[at], c.results[i]) << "image " << i;
            size_t length = r.out.find("\"indexLength\": ", at);
            EXPECT_EQ(r.out.substr(length + 15, 1), "3"); // the failing image keeps the indices it had
        }
        // The component reports the broken code and then the failed decompression wherever the
        // failing image stands. The program adds its own line only when that image is the last
        // one.
        std::vector<std::string> expected = {"gifDecompressor - error - no string at:: 7",
                                             "error: Decompression of giff failed."};
        if (c.status != 0)
            expected.push_back("gifframes: " + gif.string() + ": the last image did not decode");
        EXPECT_EQ(lines(r.err), expected);
    }
}

TEST_F(gifframesProgram, indicesWritesTheDecodedBytesAndTheInfoDocument)
{
    fs::path out = dir / "out";
    fs::create_directories(out);
    writeBytes(out / "image-005.idx", {1, 2, 3}); // left by an earlier run of a longer file
    writeBytes(out / "notes.txt", {'k'});
    runResult r = run({"indices", "--rules", "classic", file("two.gif", twoImageGif()).string(), out.string()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    auto bytes = [](const fs::path& p) {
        std::string s = readText(p);
        return std::vector<uint8_t>(s.begin(), s.end());
    };
    EXPECT_EQ(bytes(out / "image-000.idx"), firstIndices);
    // GIF interlacing stores three rows in the order 0, 2, 1, so the file must hold 7 6 5 4, then
    // 1 3 5 7, then 3 2 1 0. The rows are not put back into display order.
    EXPECT_EQ(bytes(out / "image-001.idx"), gifInterlaceRows(secondIndices, 4, 3)); // as stored
    EXPECT_EQ(readText(out / "info.json"), expectedTwoImageInfo);
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(out))
        names.push_back(e.path().filename().string());
    // A directory iterator gives its entries in no fixed order. The sorted list shows that the
    // stale image-005.idx is gone while the unrelated notes.txt stays.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"image-000.idx", "image-001.idx", "info.json", "notes.txt"}));
}

TEST_F(gifframesProgram, indicesIntoAFolderThatCannotBeMadeLeavesNothing)
{
    // A regular file stands where the parent folder would have to be, so making the folder fails
    // whatever rights the test runs with.
    fs::path blocker = file("plain-file", {'x'});
    runResult r = run({"indices", file("two.gif", twoImageGif()).string(), (blocker / "out").string()});
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find("cannot create the output folder"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_regular_file(blocker));

    // A file that cannot be read does not create the folder either.
    r = run({"indices", (dir / "missing.gif").string(), (dir / "never").string()});
    EXPECT_NE(r.status, 0);
    EXPECT_FALSE(fs::exists(dir / "never"));
}

TEST_F(gifframesProgram, badFilesGiveOneClearLineAndAFailingStatusInEveryCommand)
{
    struct badFile {
        const char* name;
        std::vector<uint8_t> bytes;
        bool isDirectory;
        const char* problem;
    };
    // The last case is a complete GIF refused only for its version. The missing and the empty file
    // carry the same empty bytes here; the loop below keeps them apart by not creating the first.
    std::vector<badFile> cases = {
        {"missing.gif", {}, false, "no such file"},
        {"folder.gif", {}, true, "is a directory"},
        {"empty.gif", {}, false, "empty file"},
        {"text.gif", {'h', 'e', 'l', 'l', 'o', '\n', 'w', 'o', 'r', 'l', 'd'}, false, "not a GIF file"},
        {"old.gif", gifWriter().header("GIF87a").screen({}).image({}, {0}).trailer().bytes, false,
         "not a GIF89a stream"},
    };
    for (const badFile& c : cases) {
        fs::path p = dir / c.name;
        if (c.isDirectory)
            fs::create_directories(p);
        else if (std::string(c.name) != "missing.gif")
            writeBytes(p, c.bytes);
        for (const char* command : {"info", "indices", "bench"}) {
            SCOPED_TRACE(std::string(command) + " " + c.name);
            std::vector<std::string> args = {command, "--rules", "classic", p.string()};
            if (std::string(command) == "indices")
                args.push_back((dir / "out").string());
            runResult r = run(args);
            EXPECT_EQ(r.status, 1);
            // Fatal, because the checks below look at the whole error text and make sense only if
            // it is a single line.
            ASSERT_EQ(lines(r.err).size(), 1u) << r.err;
            // rfind with position 0 can match only at the start, so a result of 0 means "begins
            // with". The same test is used for the other prefixes in this file.
            EXPECT_EQ(r.err.rfind("gifframes: " + p.string() + ": ", 0), 0u) << r.err;
            EXPECT_NE(r.err.find(c.problem), std::string::npos) << r.err;
            // Clears whatever an indices run may have made, so the next case starts without an
            // output folder.
            fs::remove_all(dir / "out");
        }
    }
}

// Under classic rules the commands that show frames load a GIF87a stream as
// the program does: the handheld refuses it with its own message, and
// animate's thread runs on over the empty displayer as it always has.
TEST_F(gifframesProgram, classicShowsTheHandheldsOwnRefusalOfAGif87aStream)
{
    fs::path p = dir / "old.gif";
    writeBytes(p, gifWriter().header("GIF87a").screen({}).image({}, {0}).trailer().bytes);
    runResult r = run({"animate", p.string(), "--ticks", "2", "--rules", "classic"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "pass 0: frame 0, paint yes\npass 1: frame 0, paint yes\n");
    EXPECT_EQ(r.err, "error: Could not load gif.\n");
    r = run({"render", p.string(), (dir / "out").string(), "--rules", "classic"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("error: Could not load gif."), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(dir / "out" / "frames.json"));
}

TEST_F(gifframesProgram, unreadableFileIsReported)
{
    fs::path p = file("locked.gif", twoImageGif());
    fs::permissions(p, fs::perms::none);
    // A process with root rights can open the file despite its empty permissions, and then the
    // failure under test cannot happen. TearDown can still delete the file, since that needs
    // rights on the folder rather than on the file.
    if (std::ifstream(p))
        GTEST_SKIP() << "running with rights that read any file";
    runResult r = run({"info", p.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot be read"), std::string::npos) << r.err;
}

TEST_F(gifframesProgram, benchMeasuresDecodedBytesAndCountsMessagesInsteadOfShowingThem)
{
    fs::path two = file("two.gif", twoImageGif()), failing = file("failing.gif", gifWithFailingImage(1));
    runResult r = run({"bench", "--rules", "classic", "--repeat", "3", two.string(), failing.string(), "--json"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    for (const char* expected : {"\"repeat\": 3", "\"indexBytes\": 18", "\"indexBytes\": 9", "\"indexBytes\": 27",
                                 "\"messagesPerPass\": 0", "\"messagesPerPass\": 2",
                                 "\"mbPerSecond\": ", "\"medianSeconds\": ", "\"total\": {"})
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
    EXPECT_NE(r.out.find("\"file\": \"" + two.string() + "\""), std::string::npos);

    r = run({"bench", "--repeat", "2", two.string(), "--rules", "classic"});
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> text = lines(r.out);
    ASSERT_EQ(text.size(), 2u) << r.out;
    EXPECT_EQ(text[0].rfind(two.string() + ": ", 0), 0u);
    EXPECT_NE(text[0].find("18 index bytes"), std::string::npos);
    EXPECT_EQ(text[1].rfind("total: ", 0), 0u);
}

// A whole load counts the screen of every frame it built: a frame skipped
// for want of a palette adds nothing, and decoded bytes are reported as by
// the plain bench.
TEST_F(gifframesProgram, benchLoadCountsTheScreenOfEveryBuiltFrame)
{
    gifWriter skipped;
    skipped.header().screen({.width = 4, .height = 4});
    skipped.image({.width = 2, .height = 2}, {0, 1, 1, 0});
    skipped.image({.width = 4, .height = 1, .localTable = gifGrayPalette(4)}, {0, 1, 2, 3});
    skipped.trailer();
    struct loadCase {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* frames;
        const char* screenPixels;
        const char* indexBytes;
    };
    const loadCase cases[] = {
        {"two.gif", twoImageGif(), "\"frames\": 2", "\"screenPixels\": 96", "\"indexBytes\": 18"},
        {"skipped.gif", skipped.bytes, "\"frames\": 1", "\"screenPixels\": 16", "\"indexBytes\": 8"},
    };
    for (const loadCase& c : cases) {
        SCOPED_TRACE(c.name);
        runResult r = run(
            {"bench", "--load", "--repeat", "2", "--json", "--rules", "classic", file(c.name, c.bytes).string()});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        for (const char* expected : {c.frames, c.screenPixels, c.indexBytes, "\"result\": 1", "\"repeat\": 2",
                                     "\"megapixelsPerSecond\": ", "\"messagesPerLoad\": 0", "\"total\": {"})
            EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
    }

    // A frame whose data does not fill it is still built, with the messages
    // of its decoding and compositing counted, not shown.
    runResult r = run({"bench", "--load", "--repeat", "2", "--rules", "classic",
                       file("failing.gif", gifWithFailingImage(1)).string()});
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> text = lines(r.out);
    ASSERT_EQ(text.size(), 2u) << r.out;
    EXPECT_NE(text[0].find("3 frames, 9 screen pixels"), std::string::npos) << text[0];
    EXPECT_NE(text[0].find("message boxes per load (not shown)"), std::string::npos) << text[0];
    EXPECT_EQ(text[1].rfind("total: ", 0), 0u);

    // Under standard rules (the default) a load composites every displayed
    // frame in turn: two.gif shows two, its first image ending the first with
    // its delay and its last image the second.
    r = run({"bench", "--load", "--repeat", "2", "--json", file("two.gif", twoImageGif()).string()});
    EXPECT_EQ(r.status, 0);
    for (const char* expected : {"\"frames\": 2", "\"screenPixels\": 96", "\"result\": 1"})
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
}

TEST_F(gifframesProgram, badUsageExitsWithTwoAndAUsageLine)
{
    fs::path gif = file("two.gif", twoImageGif());
    // Where a file is named it is a good one, so only the arguments can cause the failure. The
    // cases cover a missing or unknown command, too few or too many operands, a repeat count that
    // is absent, zero or not a number, and an unknown option.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"info"},
        {"info", gif.string(), gif.string()},
        {"indices", gif.string()},
        {"bench"},
        {"bench", gif.string(), "--repeat"},
        {"bench", gif.string(), "--repeat", "0"},
        {"bench", gif.string(), "--repeat", "ten"},
        {"bench", gif.string(), "--fast"},
        {"bench", "--load"},
    };
    for (const std::vector<std::string>& args : cases) {
        runResult r = run(args);
        std::string shown;
        for (const std::string& a : args)
            shown += a + " ";
        // Status 2 keeps wrong usage apart from files that fail, which give 1.
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_NE(r.err.find("usage: gifframes "), std::string::npos) << shown << r.err;
        EXPECT_EQ(r.out, "") << shown;
    }
}

namespace {

// A strict check that `text` is exactly one JSON value with nothing after
// it: enough to tell a line of `info --lines` from a broken or partial one.
struct jsonChecker {
    // Only a reference is kept, so the text must outlive the checker.
    const std::string& text;
    // The index of the next unread character. Each method moves it past what it accepts; once a
    // value has begun and fails, the whole check fails, so nothing has to move it back.
    size_t at = 0;

    // Moves on only when the whole word matches. That lets value() try one alternative after
    // another from the same place, and lets sequence() use a failed comma as the end of its loop.
    bool literal(const char* word)
    {
        size_t n = std::strlen(word);
        if (text.compare(at, n, word) != 0)
            return false;
        at += n;
        return true;
    }
    // Bytes below 0x20 must be escaped in JSON, so a raw one is refused. The cast matters where
    // char is signed: without it, the bytes of non-ASCII UTF-8 characters would be negative and be
    // refused as well.
    bool string()
    {
        if (!literal("\""))
            return false;
        while (at < text.size() && text[at] != '"') {
            if (static_cast<unsigned char>(text[at]) < 0x20)
                return false;
            // A backslash is skipped together with the character after it, so an escaped quote
            // does not end the string. Which escape it is does not matter here.
            at += text[at] == '\\' ? 2 : 1;
        }
        return literal("\"");
    }
    // A loose check: it takes a run of characters that can occur in numbers and requires the last
    // to be a digit. So "-" and "1." fail, while "1-2" would pass.
    bool number()
    {
        size_t start = at;
        literal("-");
        while (at < text.size() && std::strchr("0123456789.eE+-", text[at]))
            ++at;
        return at > start && std::isdigit(static_cast<unsigned char>(text[at - 1]));
    }
    // The caller has already taken the opening bracket. An immediate close is an empty list;
    // otherwise a member must follow each comma, so "[1,2]" passes and "[1,]" fails because
    // value() finds nothing at the bracket.
    template <typename Member>
    bool sequence(char close, Member member)
    {
        if (literal(std::string(1, close).c_str()))
            return true;
        do {
            if (!member())
                return false;
        } while (literal(","));
        return literal(std::string(1, close).c_str());
    }
    // The first character decides the kind of value, and objects and arrays come back here for
    // their members. No whitespace is skipped, so a document with blanks or line breaks outside
    // its strings fails, which is what shows that a line is compact.
    bool value()
    {
        if (literal("{"))
            return sequence('}', [&] { return string() && literal(":") && value(); });
        if (literal("["))
            return sequence(']', [&] { return value(); });
        if (at < text.size() && text[at] == '"')
            return string();
        return literal("null") || literal("true") || literal("false") || number();
    }
    bool whole() { return value() && at == text.size(); }
};

bool isOneJsonDocument(const std::string& text) { return jsonChecker{text}.whole(); }

// The info document as --lines writes it: without its line breaks and indentation.
std::string compacted(const std::string& document)
{
    std::string out;
    bool inString = false;
    for (size_t i = 0; i < document.size(); ++i) {
        char c = document[i];
        // A quote right after a backslash belongs to the string and does not end it. Blanks inside
        // strings are kept, so `"width": 8,` becomes `"width":8,`.
        if (c == '"' && (i == 0 || document[i - 1] != '\\'))
            inString = !inString;
        if (!inString && (c == '\n' || c == ' '))
            continue;
        out += c;
    }
    return out;
}

} // namespace

TEST_F(gifframesProgram, infoLinesWritesOneCompactDocumentPerFileInOrderFailuresIncluded)
{
    // The last image is the failing one here, so this file counts as not loaded, unlike the one
    // whose middle image fails.
    fs::path two = file("two.gif", twoImageGif()), failing = file("failing.gif", gifWithFailingImage(2));
    fs::path text = file("text.gif", {'h', 'e', 'l', 'l', 'o'});
    fs::create_directories(dir / "folder.gif");
    struct expectedLine {
        fs::path path;
        const char* result;
        const char* error; // null: no error member
    };
    // The order is that of the arguments, and failures must not shift the lines after them. The
    // first file is named again at the end to show that a repeated name gets its own line and that
    // loading still works after failures.
    const std::vector<expectedLine> expected = {
        {two, "\"result\":1", nullptr},
        {dir / "missing.gif", "\"result\":0", "\"error\":\"no such file\""},
        {failing, "\"result\":0", "\"error\":\"the last image did not decode\""},
        {text, "\"result\":0", "\"error\":\"not a GIF file\""},
        {dir / "folder.gif", "\"result\":0", "\"error\":\"is a directory, not a GIF file\""},
        {two, "\"result\":1", nullptr},
    };
    std::vector<std::string> args = {"info", "--lines"};
    for (const expectedLine& e : expected)
        args.push_back(e.path.string());
    // Position 3 is just after "info", "--lines" and the first file, so the option and its value
    // stand between two files.
    args.insert(args.begin() + 3, {"--rules", "classic"}); // options go anywhere among the files
    runResult r = run(args);
    EXPECT_EQ(r.status, 1);
    std::vector<std::string> got = lines(r.out);
    ASSERT_EQ(got.size(), expected.size()) << r.out;
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(got[i]);
        EXPECT_TRUE(isOneJsonDocument(got[i]));
        EXPECT_EQ(got[i].rfind("{\"file\":\"" + expected[i].path.string() + "\",", 0), 0u);
        EXPECT_NE(got[i].find(expected[i].result), std::string::npos);
        // The error member must be there exactly when the file did not load, so a line for a good
        // file may not carry one either.
        EXPECT_EQ(got[i].find("\"error\":") != std::string::npos, expected[i].error != nullptr);
        if (expected[i].error) {
            EXPECT_NE(got[i].find(expected[i].error), std::string::npos);
        }
    }
    // A file that loads gets the very document info prints, with its name first.
    EXPECT_EQ(got[0], "{\"file\":\"" + two.string() + "\"," + compacted(expectedTwoImageInfo).substr(1));
    // Standard error says what info says of each file: the component's
    // messages, and one line for each file that did not load, in order.
    std::vector<std::string> reports;
    // Lines without the program's prefix are the component's own messages, such as those for the
    // broken code in failing.gif, and are left out of the count.
    for (const std::string& line : lines(r.err))
        if (line.rfind("gifframes: ", 0) == 0)
            reports.push_back(line);
    // Entries 1 to 4 of the expected list fail, while 0 and 5 load and add no line. Report i
    // therefore belongs to entry i + 1.
    ASSERT_EQ(reports.size(), 4u) << r.err;
    for (size_t i = 0; i < reports.size(); ++i)
        EXPECT_EQ(reports[i].rfind("gifframes: " + expected[i + 1].path.string() + ": ", 0), 0u) << reports[i];

    // Every file loading is the only success; a single file works too, under either rule set.
    for (const char* rules : {"classic", "standard"}) {
        SCOPED_TRACE(rules);
        r = run({"info", two.string(), "--lines", "--rules", rules, two.string()});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        ASSERT_EQ(lines(r.out).size(), 2u);
        EXPECT_TRUE(isOneJsonDocument(lines(r.out)[1]));
        r = run({"info", "--lines", text.string(), "--rules", rules});
        EXPECT_EQ(r.status, 1);
        ASSERT_EQ(lines(r.out).size(), 1u);
        EXPECT_TRUE(isOneJsonDocument(lines(r.out)[0]));
    }

    // --lines needs at least one file and takes no unknown option.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"info", "--lines"}, {"info", "--lines", two.string(), "--fast"}, {"info", "--lines", "--rules"}}) {
        // The third case ends with --rules and no value, which counts as wrong usage as well.
        r = run(bad);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("usage: gifframes info"), std::string::npos) << r.err;
    }
}

TEST_F(gifframesProgram, versionAndHelpGoToStandardOutputWithStatusZero)
{
    struct helpCase {
        std::vector<std::string> args;
        std::string firstLine; // what standard output begins with
    } cases[] = {
        {{"--version"}, "gifframes 1.0.0\n"},
        {{"--help"}, "usage: gifframes info FILE "},
        {{"help"}, "usage: gifframes info FILE "},
        {{"help", "indices"}, "usage: gifframes indices FILE DIR "},
        {{"indices", "--help"}, "usage: gifframes indices FILE DIR "},
        {{"render", "a.gif", "-h"}, "usage: gifframes render FILE DIR"},
        {{"play", "--help"}, "usage: gifframes play FILE|FOLDER..."},
    };
    for (const helpCase& c : cases) {
        runResult r = run(c.args);
        EXPECT_EQ(r.status, 0) << c.args[0];
        EXPECT_EQ(r.out.rfind(c.firstLine, 0), 0u) << r.out;
        EXPECT_EQ(r.err, "") << c.args[0];
    }
    // A command's help says more than its usage line.
    EXPECT_NE(run({"help", "play"}).out.find("PageDown"), std::string::npos);

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"help", "frobnicate"}, std::vector<std::string>{"help", "info", "bench"}}) {
        runResult r = run(args);
        EXPECT_EQ(r.status, 2) << args[1];
        EXPECT_NE(r.err.find("usage: gifframes "), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// Per displayed frame: the file's delay, how long it is shown (a delay of
// 10 ms or less held for 100 ms, as browsers do) and when it starts; and
// the length of one play.
TEST_F(gifframesProgram, infoGivesEachFramesDelayAndStartAndTheLengthOfOnePlay)
{
    gifWriter w;
    w.header().screen({.width = 2, .height = 1, .globalTable = gifGrayPalette(2)});
    for (uint16_t delay : {0, 5, 20})
        w.graphicControl({.delayTime = delay}).image({.width = 2, .height = 1}, {0, 1});
    runResult r = run({"info", "--lines", file("delays.gif", w.trailer().bytes).string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(
        r.out.find("\"frameCount\":3,\"durationMs\":350,\"frames\":["
                   "{\"index\":0,\"delayMs\":0,\"shownMs\":100,\"startMs\":0,\"firstImage\":0,\"imageCount\":1},"
                   "{\"index\":1,\"delayMs\":50,\"shownMs\":50,\"startMs\":100,\"firstImage\":1,\"imageCount\":1},"
                   "{\"index\":2,\"delayMs\":200,\"shownMs\":200,\"startMs\":150,\"firstImage\":2,"
                   "\"imageCount\":1}]"),
        std::string::npos)
        << r.out;
}

// -q leaves out the warnings and the component's messages, never an error
// or the document, and changes no exit status.
TEST_F(gifframesProgram, quietLeavesOutWarningsAndMessagesButNotErrors)
{
    const std::string gif = file("failing.gif", gifWithFailingImage(1)).string();
    for (const char* rules : {"standard", "classic"}) {
        SCOPED_TRACE(rules);
        runResult loud = run({"info", gif, "--rules", rules});
        runResult quiet = run({"info", "-q", gif, "--rules", rules});
        EXPECT_NE(loud.err, "");
        EXPECT_EQ(quiet.status, loud.status);
        EXPECT_EQ(quiet.out, loud.out);
        // What stays is the failure of the load, if there is one.
        for (const std::string& line : lines(quiet.err))
            EXPECT_EQ(line, "gifframes: " + gif + ": the last image did not decode");
        EXPECT_EQ(quiet.err.empty(), loud.status == 0) << quiet.err;
    }
    runResult missing = run({"info", "--quiet", (dir / "missing.gif").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "gifframes: " + (dir / "missing.gif").string() + ": no such file\n");
}

// Each command's bad line names the argument at fault and what was
// expected, then gives the usage line; nothing goes to standard output.
TEST_F(gifframesProgram, usageErrorsNameTheArgumentAndWhatWasExpected)
{
    const std::string gif = file("two.gif", twoImageGif()).string();
    struct badLine {
        std::vector<std::string> args;
        std::string first; // the first line on standard error
    };
    const std::vector<badLine> cases = {
        {{}, "gifframes: missing COMMAND"},
        {{"info", gif, "b.gif"},
         "gifframes info: 'b.gif': one FILE without --lines; expected FILE, or FILE... --lines"},
        {{"info", "--bogus", gif},
         "gifframes info: '--bogus': unknown option; expected one of --lines, --rules, --max-file-bytes, "
         "--max-image-pixels, --max-pixels, --max-images, --max-output-bytes, -q/--quiet"},
        {{"info", gif, "--rules=browser"},
         "gifframes info: '--rules=browser': expected classic, standard or gif89a"},
        {{"indices", gif}, "gifframes indices: missing DIR; expected FILE DIR"},
        {{"indices", gif, "-"},
         "gifframes indices: '-': standard output cannot take a folder of files; expected DIR (./- for a folder "
         "named -)"},
        {{"bench", gif, "--repeat=0"},
         "gifframes bench: '--repeat=0': expected a whole number of passes from 1 to 1000000"},
        {{"render", gif, "out", "--zoom", "17"},
         "gifframes render: '--zoom 17': expected a whole number from 1 to 16"},
        {{"render", gif, "out", "--thumb", "big"},
         "gifframes render: '--thumb big': expected WxH, each side a whole number from 1 to 8192"},
        {{"animate", gif}, "gifframes animate: --ticks N is needed: the number of passes to make"},
        {{"animate", gif, "--ticks"}, "gifframes animate: '--ticks': needs a value: a whole number of passes"},
        {{"help", "info", "render"}, "gifframes help: 'render': one argument too many; expected COMMAND"},
    };
    for (const badLine& c : cases) {
        std::string shown;
        for (const std::string& a : c.args)
            shown += a + " ";
        SCOPED_TRACE(shown);
        runResult r = run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        const std::vector<std::string> said = lines(r.err);
        ASSERT_GE(said.size(), 2u) << r.err;
        EXPECT_EQ(said[0], c.first);
        EXPECT_EQ(said[1].rfind("usage: gifframes ", 0), 0u) << r.err;
    }
}
