// loadFile on files that are not GIF streams or cannot be read: the result
// is 0 and nothing is shown, the cursor is empty again, and a well-formed
// file next to them (with a name outside ASCII) loads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "gif/gifReader.h"
#include "tests/malformed/gifModelChecks.h"
#include "tools/gifwrite/gifWriter.h"

namespace {

namespace fs = std::filesystem;

// Owns a folder in the system's temporary directory for one test. The process id in its name keeps
// test processes running at the same time apart.
class scratchFolder {
public:
    scratchFolder() : path(fs::temp_directory_path() / ("malformedLoad-" + std::to_string(getpid())))
    {
        fs::create_directories(path);
    }
    // The error_code overloads keep a failure here, such as no unreadable.gif to change, from
    // throwing out of the destructor.
    ~scratchFolder()
    {
        std::error_code ignored;
        fs::permissions(path / "unreadable.gif", fs::perms::owner_all, ignored);
        fs::remove_all(path, ignored);
    }
    // The stream is closed as the function returns, so the bytes are in the file before the caller
    // opens the path.
    fs::path write(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        std::ofstream out(path / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path / name;
    }
    fs::path path;
};

// Also checks the model after each load, so a refused file must still leave the reader's lists in
// step. The capture comes before the reader so that it catches every message box of the load.
int32_t load(const fs::path& file, std::vector<gifChecks::shownMessage>* messages)
{
    gifChecks::messageCapture capture;
    gifReader reader(initialDecodeCapacity);
    int32_t result = reader.loadFile(widen(file.string()));
    std::string problem = gifChecks::checkParsedModel(reader, result, capture.messages());
    EXPECT_EQ(problem, "") << file;
    *messages = capture.messages();
    return result;
}

TEST(fileLoad, filesThatCannotBeUsedGiveZeroWithoutAMessage)
{
    scratchFolder folder;
    gifWriter good;
    good.header().screen({.width = 2, .height = 2, .globalTable = gifGrayPalette(4)});
    // Four indices fill the 2 x 2 image and stay within the four palette entries.
    good.image({.width = 2, .height = 2}, {0, 1, 2, 3}).trailer();
    fs::create_directories(folder.path / "a folder.gif");
    std::vector<uint8_t> cut(good.bytes.begin(), good.bytes.begin() + 20);

    struct badFile {
        const char* what;
        fs::path path;
        bool skip;
    };
    fs::path unreadable = folder.write("unreadable.gif", good.bytes);
    // Only after the write, which needs the permission taken away here.
    fs::permissions(unreadable, fs::perms::none);
    // Nine bytes end three into the seven-byte screen descriptor that follows the six-byte header.
    const badFile cases[] = {
        {"missing", folder.path / "missing.gif", false},
        {"a directory", folder.path / "a folder.gif", false},
        {"empty", folder.write("empty.gif", {}), false},
        {"not a GIF",
         folder.write("notes.gif", {'h', 'e', 'l', 'l', 'o', '\n', 'w', 'o', 'r', 'l', 'd', '\n', '!', '\n'}),
         false},
        {"cut inside the screen descriptor", folder.write("cut.gif", {good.bytes.begin(), good.bytes.begin() + 9}),
         false},
        // Root reads any file whatever its permissions.
        {"unreadable", unreadable, geteuid() == 0},
    };
    for (const badFile& c : cases) {
        if (c.skip)
            continue;
        SCOPED_TRACE(c.what);
        std::vector<gifChecks::shownMessage> messages;
        EXPECT_EQ(load(c.path, &messages), 0);
        EXPECT_TRUE(messages.empty());
    }

    std::vector<gifChecks::shownMessage> messages;
    // The name holds a two-byte and a three-byte UTF-8 character, which must survive widen and the
    // opening of the file.
    EXPECT_EQ(load(folder.write("Bild-\xC3\xA4\xE2\x82\xAC.gif", good.bytes), &messages), 1);
    EXPECT_TRUE(messages.empty());
}

} // namespace
