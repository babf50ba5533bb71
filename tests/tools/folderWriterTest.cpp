// The tools' one file writer: a whole file written over entries planted
// under its name or its staged name lands as a regular file in its folder,
// and whatever a planted link points at stays as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/fileOutput/folderWriter.h"
#include "tests/support/fileRead.h"

namespace {

namespace fs = std::filesystem;

class folderWriterTest : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test writes without its own
    // folder.
    void SetUp() override { ASSERT_TRUE(makePrivateFolder("folderWriterTest-", root).ok()); }
    // Links are removed as links, not followed, so the planted ones do not lead the cleanup
    // elsewhere.
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

TEST_F(folderWriterTest, aWholeFileReplacesWhatIsPlantedUnderItsNamesAndNeverWritesThroughIt)
{
    enum class planted { linkToFile, linkToFolder, danglingLink, fifo };
    struct plantedCase {
        const char* what;
        planted kind;
    };
    const plantedCase cases[] = {
        {"a link to a file", planted::linkToFile},
        {"a link to a folder", planted::linkToFolder},
        {"a dangling link", planted::danglingLink},
        {"a fifo", planted::fifo},
    };
    const std::string bytes = "new bytes";
    int n = 0;
    for (const char* suffix : {"", ".tmp"}) {
        for (const plantedCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " as out.gif" + suffix);
            // Each case gets a fresh folder, 0 to 3 for the final name and 4 to 7 for the staged
            // one, so nothing left by one case can affect the next.
            const fs::path dir = root / std::to_string(n++);
            fs::create_directories(dir / "folder");
            {
                // The temporary stream closes at the end of the statement, so the text is on disk
                // before the writer runs.
                std::ofstream(dir / "victim") << "victim";
            }
            const fs::path entry = dir / (std::string("out.gif") + suffix);
            switch (c.kind) {
            case planted::linkToFile:
                fs::create_symlink(dir / "victim", entry);
                break;
            case planted::linkToFolder:
                fs::create_directory_symlink(dir / "folder", entry);
                break;
            case planted::danglingLink:
                // The target is never created here. Opening the link for writing in the usual way
                // would create it, which the last check of the loop looks for.
                fs::create_symlink(dir / "nothing", entry);
                break;
            case planted::fifo:
                // Opening a fifo for writing normally waits for a reader, so a writer that opened
                // this entry instead of replacing it could hang the test.
                ASSERT_EQ(mkfifo(entry.c_str(), 0666), 0);
                break;
            }
            // The path given is the final name in both rounds; only the planted entry moves
            // between out.gif and out.gif.tmp.
            fileOutcome outcome = writeWholeFile(dir / "out.gif", bytes.data(), bytes.size());
            EXPECT_TRUE(outcome.ok()) << outcome.message();
            // symlink_status looks at the entry itself. Following links, a surviving link to
            // victim would pass as a regular file, and a dangling one left under the staged name
            // would count as absent.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "out.gif")));
            EXPECT_EQ(readText(dir / "out.gif"), bytes);
            EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "out.gif.tmp")));
            EXPECT_EQ(readText(dir / "victim"), "victim");
            EXPECT_TRUE(fs::is_empty(dir / "folder"));
            EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "nothing")));
        }
    }
}

// What cannot be replaced is reported as what it is, with the system's reason.
TEST_F(folderWriterTest, failuresSayWhichStepFailed)
{
    fs::create_directories(root / "folder.gif");
    fs::create_directories(root / "staged.gif.tmp");
    {
        std::ofstream(root / "plain") << "x";
    }
    // The link leads to a real, writable folder, so the failure expected below comes from its
    // being a link and not from a missing target.
    fs::create_directory_symlink(root, root / "linked");
    struct failureCase {
        const char* what;
        fs::path path;
        fileError expected;
    };
    // Each path stops a different step: a file cannot be renamed over a folder, a folder cannot be
    // unlinked like a file, and a plain file cannot serve as a parent folder.
    const failureCase cases[] = {
        {"a folder under the final name", root / "folder.gif", fileError::notRenamed},
        {"a folder under the staged name", root / "staged.gif", fileError::notRemoved},
        {"a folder under a plain file", root / "plain" / "out.gif", fileError::folderNotMade},
        {"a folder that is a link", root / "linked" / "out.gif", fileError::folderNotOpened},
    };
    for (const failureCase& c : cases) {
        SCOPED_TRACE(c.what);
        fileOutcome outcome = writeWholeFile(c.path, "x", 1);
        EXPECT_EQ(outcome.error, c.expected) << outcome.message();
        EXPECT_NE(outcome.systemError, 0);
        // The message has to fit on one line, system reason included.
        EXPECT_EQ(outcome.message().find('\n'), std::string::npos);
    }
    // A failed write leaves the obstacle as it was and puts nothing under the final name.
    EXPECT_TRUE(fs::is_empty(root / "folder.gif"));
    EXPECT_FALSE(fs::exists(root / "staged.gif"));
}

} // namespace
