// gifframes on bad usage, on files it cannot use and on output folders it
// cannot write: a non-zero exit status, one clear line on standard error,
// and no output folder left looking complete (its marker document, info.json
// or frames.json, is absent, or is the earlier complete run's, untouched).
// The tool runs as a child process; where the case needs it, the child
// drops to the unprivileged user (root reads and writes anything) or runs
// under a limit on the size of the files it writes.
#include <gtest/gtest.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/gifwrite/gifWriter.h"
#include "tests/support/fileRead.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t unprivileged = 65534; // nobody

struct toolRun {
    int status = -1;
    std::string out;
    std::string err;
};

struct runOptions {
    bool unprivileged = false; // run as nobody (when the test runs as root)
    rlim_t fileSizeLimit = 0;  // 0: none; else writes past it fail with EFBIG
};

// Whether the tool can be run as nobody: a checkout inside a folder only
// its owner may enter (as mktemp -d makes them) keeps nobody out.
bool nobodyCanRunTheTool()
{
    static const bool canRun = [] {
        pid_t child = fork();
        if (child == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(unprivileged) != 0 || setuid(unprivileged) != 0)
                _exit(1);
            _exit(access(GIFFRAMES_PATH, X_OK) == 0 ? 0 : 1);
        }
        int status = 0;
        return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }();
    return canRun;
}

// Runs as nobody only where that means something: as root, and where nobody
// can reach the tool.
bool dropsToNobody() { return geteuid() == 0 && nobodyCanRunTheTool(); }

class gifframesBadInput : public testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("gifframesBadInput-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        gifWriter w;
        w.header().screen({.width = 4, .height = 4, .globalTable = gifGrayPalette(4)});
        for (int i = 0; i < 12; ++i) // enough data that a small file-size limit is passed part-way
            w.graphicControl({.delayTime = 10})
                .image({.width = 4, .height = 4}, std::vector<uint8_t>(16, uint8_t(i % 4)));
        good = write("good.gif", w.trailer().bytes);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::permissions(root / "locked.gif", fs::perms::owner_all, ignored);
        fs::remove_all(root, ignored);
    }

    fs::path write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(root / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return root / name;
    }

    toolRun run(const std::vector<std::string>& args, const runOptions& options = {})
    {
        // Pipes, not files: a limit on file sizes would cut a file short too.
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0)
            return {};
        const bool drop = options.unprivileged && dropsToNobody();
        pid_t child = fork();
        if (child == 0) {
            dup2(out[1], 1);
            dup2(err[1], 2);
            close(out[0]), close(out[1]), close(err[0]), close(err[1]);
            if (options.fileSizeLimit) {
                rlimit limit = {options.fileSizeLimit, options.fileSizeLimit};
                setrlimit(RLIMIT_FSIZE, &limit);
                signal(SIGXFSZ, SIG_IGN); // kept across exec: a write past the limit fails instead
            }
            if (drop) {
                if (setgroups(0, nullptr) != 0 || setgid(unprivileged) != 0 || setuid(unprivileged) != 0)
                    _exit(126);
            }
            std::vector<char*> argv = {const_cast<char*>(GIFFRAMES_PATH)};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(GIFFRAMES_PATH, argv.data());
            _exit(127);
        }
        close(out[1]);
        close(err[1]);
        toolRun result;
        pollfd streams[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        std::string* texts[2] = {&result.out, &result.err};
        int open = 2;
        while (open > 0 && poll(streams, 2, 30000) > 0) {
            for (int i = 0; i < 2; ++i) {
                if (streams[i].fd < 0 || !streams[i].revents)
                    continue;
                char buffer[4096];
                ssize_t n = read(streams[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    texts[i]->append(buffer, size_t(n));
                } else {
                    close(streams[i].fd);
                    streams[i].fd = -1;
                    --open;
                }
            }
        }
        int status = 0;
        waitpid(child, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return result;
    }

    // Files left in `dir` whose names end in ".part", and whether `marker` is there.
    static std::vector<std::string> leftovers(const fs::path& dir)
    {
        std::vector<std::string> names;
        std::error_code ignored;
        if (fs::is_directory(dir))
            for (const auto& entry : fs::directory_iterator(dir, ignored))
                if (entry.path().string().find(".part") != std::string::npos)
                    names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path root;
    fs::path good;
};

// One line: text, then a single newline at its end.
::testing::AssertionResult oneLine(const std::string& text)
{
    if (!text.empty() && text.find('\n') == text.size() - 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not one line: '" << text << "'";
}

TEST_F(gifframesBadInput, badUsageExitsWithTwoAndSaysHowToUseIt)
{
    const std::vector<std::vector<std::string>> usages = {
        {},
        {"frobnicate"},
        {"info"},
        {"info", good.string(), "extra"},
        {"indices", good.string()},
        {"render", good.string()},
        {"animate", good.string()},
        {"animate", good.string(), "--ticks", "many"},
    };
    for (const auto& args : usages) {
        SCOPED_TRACE(args.empty() ? std::string("no arguments") : args[0] + (args.size() > 1 ? " ..." : ""));
        toolRun r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("usage:"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(gifframesBadInput, filesThatCannotBeLoadedGiveOneLineAndStatusOne)
{
    fs::create_directories(root / "folder.gif");
    fs::path locked = write("locked.gif", std::vector<uint8_t>(40, 'G'));
    fs::permissions(locked, fs::perms::none);
    struct badFile {
        const char* what;
        fs::path path;
        const char* says; // a part of the line on standard error
    };
    const badFile files[] = {
        {"missing", root / "missing.gif", "no such file"},
        {"a directory", root / "folder.gif", "directory"},
        {"empty", write("empty.gif", {}), "empty"},
        {"not a GIF", write("notes.gif", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}),
         "not a GIF"},
        {"unreadable", locked, ""},
    };
    for (const badFile& f : files) {
        for (const char* command : {"info", "bench"}) {
            SCOPED_TRACE(std::string(command) + " on a file that is " + f.what);
            toolRun r = run({command, f.path.string()}, {.unprivileged = true});
            EXPECT_EQ(r.status, 1);
            EXPECT_TRUE(oneLine(r.err));
            EXPECT_NE(r.err.find(f.says), std::string::npos) << r.err;
        }
        for (const char* command : {"indices", "render"}) {
            SCOPED_TRACE(std::string(command) + " on a file that is " + f.what);
            fs::path out = root / (std::string("out-") + command + "-" + f.what);
            toolRun r = run({command, f.path.string(), out.string()}, {.unprivileged = false});
            EXPECT_EQ(r.status, 1);
            EXPECT_TRUE(oneLine(r.err));
            EXPECT_TRUE(leftovers(out).empty());
            // A marker, if written, reports the failed load: it is no
            // complete output of a GIF.
            for (const char* marker : {"info.json", "frames.json"}) {
                if (fs::exists(out / marker)) {
                    EXPECT_NE(readText(out / marker).find("\"result\": 0"), std::string::npos)
                        << readText(out / marker);
                }
            }
        }
    }
}

TEST_F(gifframesBadInput, anOutputFolderThatCannotBeWrittenLeavesNothingLookingComplete)
{
    fs::path plainFile = write("plain.txt", {'x'});
    fs::create_directories(root / "earlier");
    for (const char* command : {"indices", "render"}) {
        const char* marker = std::string(command) == "indices" ? "info.json" : "frames.json";
        {
            SCOPED_TRACE(std::string(command) + " into a folder under a plain file");
            toolRun r = run({command, good.string(), (plainFile / "out").string()});
            EXPECT_EQ(r.status, 1);
            EXPECT_TRUE(oneLine(r.err));
            EXPECT_NE(r.err.find("cannot create the output folder"), std::string::npos) << r.err;
        }
        if (dropsToNobody()) {
            SCOPED_TRACE(std::string(command) + " into a folder it may not write");
            fs::path out = root / "earlier";
            toolRun r = run({command, good.string(), out.string()}, {.unprivileged = true});
            EXPECT_EQ(r.status, 1);
            EXPECT_TRUE(oneLine(r.err));
            EXPECT_TRUE(fs::is_empty(out));
        }
        {
            // An earlier complete run, then one whose files cannot all be
            // written: the folder holds no staged file, and its marker is
            // either gone or the earlier run's with the earlier files.
            SCOPED_TRACE(std::string(command) + " running out of room part-way");
            fs::path out = root / (std::string("full-") + command);
            ASSERT_EQ(run({command, good.string(), out.string()}).status, 0);
            std::string earlierMarker = readText(out / marker);
            const char* firstNumbered = std::string(command) == "indices" ? "image-000.idx" : "frame-000.png";
            std::string earlierFirst = readText(out / firstNumbered);
            ASSERT_NE(earlierFirst, "");
            toolRun r = run({command, good.string(), out.string()}, {.fileSizeLimit = 20});
            EXPECT_EQ(r.status, 1);
            EXPECT_TRUE(oneLine(r.err));
            EXPECT_EQ(leftovers(out), std::vector<std::string>{});
            if (fs::exists(out / marker)) {
                EXPECT_EQ(readText(out / marker), earlierMarker);
                EXPECT_EQ(readText(out / firstNumbered), earlierFirst);
            }
            fs::path fresh = root / (std::string("fresh-") + command);
            r = run({command, good.string(), fresh.string()}, {.fileSizeLimit = 20});
            EXPECT_EQ(r.status, 1);
            EXPECT_FALSE(fs::exists(fresh / marker));
            EXPECT_EQ(leftovers(fresh), std::vector<std::string>{});
        }
    }
}

// Entries planted in an output folder beforehand, as anyone who may write
// into it could: under a staged name or a final one, a link to a file
// outside, to a folder outside, a dangling link, a fifo, a folder. Whatever
// the run makes of them, nothing outside the folder changes or appears, and
// the run either succeeds with regular files only or fails in one line with
// nothing looking complete.
TEST_F(gifframesBadInput, entriesPlantedInTheOutputFolderNeverRedirectItsFiles)
{
    enum class planted { linkToFile, linkToFolder, danglingLink, fifo, folder };
    struct plantedCase {
        const char* what;
        planted kind;
    };
    const plantedCase kinds[] = {
        {"a link to a file outside", planted::linkToFile},
        {"a link to a folder outside", planted::linkToFolder},
        {"a dangling link", planted::danglingLink},
        {"a fifo", planted::fifo},
        {"a folder", planted::folder},
    };
    struct commandCase {
        const char* command;
        const char* numbered; // its first numbered file
        const char* marker;
    };
    const commandCase commands[] = {{"render", "frame-000.png", "frames.json"},
                                    {"indices", "image-000.idx", "info.json"}};
    const std::string victimText = "the victim's own bytes\n";
    int n = 0;
    for (const commandCase& c : commands) {
        for (const std::string& name : {std::string(c.numbered) + ".part", std::string(c.numbered),
                                        std::string(c.marker) + ".part", std::string(c.marker)}) {
            for (const plantedCase& k : kinds) {
                SCOPED_TRACE(std::string(c.command) + " with " + k.what + " as " + name);
                const fs::path outside = root / ("outside-" + std::to_string(n));
                const fs::path out = root / ("planted-" + std::to_string(n++));
                fs::create_directories(outside / "folder");
                fs::create_directories(out);
                {
                    std::ofstream(outside / "victim", std::ios::binary) << victimText;
                }
                const fs::path entry = out / name;
                switch (k.kind) {
                case planted::linkToFile:
                    fs::create_symlink(outside / "victim", entry);
                    break;
                case planted::linkToFolder:
                    fs::create_directory_symlink(outside / "folder", entry);
                    break;
                case planted::danglingLink:
                    fs::create_symlink(outside / "nothing", entry);
                    break;
                case planted::fifo:
                    ASSERT_EQ(mkfifo(entry.c_str(), 0666), 0);
                    break;
                case planted::folder:
                    fs::create_directories(entry);
                    break;
                }

                toolRun r = run({c.command, good.string(), out.string()});

                EXPECT_EQ(readText(outside / "victim"), victimText);
                EXPECT_TRUE(fs::is_empty(outside / "folder"));
                EXPECT_FALSE(fs::exists(fs::symlink_status(outside / "nothing")));
                if (r.status == 0) {
                    EXPECT_EQ(r.err, "");
                    for (const fs::path& made : {out / c.numbered, out / c.marker})
                        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(made))) << made;
                    EXPECT_EQ(leftovers(out), std::vector<std::string>{});
                } else {
                    EXPECT_EQ(r.status, 1);
                    EXPECT_TRUE(oneLine(r.err));
                    EXPECT_FALSE(fs::exists(fs::symlink_status(out / c.marker)) &&
                                 fs::is_regular_file(fs::symlink_status(out / c.marker)));
                }
                // A planted folder is the one entry a run cannot replace.
                if (k.kind == planted::folder) {
                    EXPECT_EQ(r.status, 1);
                    EXPECT_NE(r.err.find(name), std::string::npos) << r.err;
                }
            }
        }
    }
}

// An output folder that is itself a link is refused before anything is written.
TEST_F(gifframesBadInput, anOutputFolderThatIsALinkIsRefused)
{
    for (const char* command : {"render", "indices"}) {
        SCOPED_TRACE(command);
        const fs::path elsewhere = root / (std::string("elsewhere-") + command);
        const fs::path out = root / (std::string("linked-") + command);
        fs::create_directories(elsewhere);
        fs::create_directory_symlink(elsewhere, out);
        toolRun r = run({command, good.string(), out.string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(oneLine(r.err));
        EXPECT_NE(r.err.find("cannot open the output folder"), std::string::npos) << r.err;
        EXPECT_TRUE(fs::is_empty(elsewhere));
    }
}

} // namespace
