// gifframes where the system holds back what a start needs: without /proc
// `play` cannot tell its own folder and must still never run a viewer from
// the current one; under a process limit `animate` gets no thread and must
// say so instead of waiting for passes that never come. Both need root (a
// private mount of /proc, another user with a limit of one process).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/commandRun.h"
#include "tests/support/scratchFolder.h"
#include "tools/gifwrite/gifWriter.h"

namespace fs = std::filesystem;

namespace {

// A user id no process runs as, so that a limit of one process holds exactly.
constexpr const char* unusedUser = "61234";

class programStart : public testing::Test {
protected:
    fs::path dir;
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "only root can hide /proc or run as another user";
        dir = scratchFolder() /
              ("programStart-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    }
    void TearDown() override
    {
        if (!dir.empty())
            fs::remove_all(dir);
    }
    // A two-frame animation, readable by every user.
    std::string writeGif()
    {
        gifWriter w;
        w.header().screen({.width = 2, .height = 1, .globalTable = gifGrayPalette(2)}).loopForever();
        for (uint8_t index : {0, 1})
            w.graphicControl({.delayTime = 10}).image({.width = 2, .height = 1}, {index, index});
        w.trailer();
        fs::path path = dir / "two.gif";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(w.bytes.data()), std::streamsize(w.bytes.size()));
        return path.string();
    }
};

TEST_F(programStart, withoutProcPlayNeverRunsAViewerFromTheCurrentFolder)
{
    // A viewer planted in the folder the user stands in, which would leave a mark.
    const fs::path planted = dir / "gifframes-play";
    std::ofstream(planted) << "#!/bin/sh\ntouch '" << (dir / "planted-ran").string() << "'\n";
    fs::permissions(planted, fs::perms::owner_all, fs::perm_options::add);
    const std::string gif = writeGif();
    const std::string script = "mount -t tmpfs none /proc && cd \"$1\" && exec timeout 60 \"$2\" play \"$3\"";
    commandResult run = runCommand(
        "unshare",
        {"--mount", "--propagation", "private", "sh", "-c", script, "sh", dir.string(), GIFFRAMES_PATH, gif}, dir);
    if (run.err.find("unshare") != std::string::npos)
        GTEST_SKIP() << "no private mount here: " << run.err;
    EXPECT_FALSE(fs::exists(dir / "planted-ran"));
    // The build tree's viewer is not where the install puts it: not found.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("gifframes-play"), std::string::npos) << run.err;
}

TEST_F(programStart, animateSaysSoWhenItsThreadCannotStart)
{
    const std::string gif = writeGif();
    // A copy the other user can run: the build tree may lie in a folder only
    // its owner may enter (a checkout under mktemp -d, for one).
    const fs::path program = dir / "gifframes";
    fs::copy_file(GIFFRAMES_PATH, program);
    fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    // The guard outside: under the limit not even it could start a child.
    // A leak checker's own thread at exit (sanitizer builds) is denied by the
    // limit too, so it is told not to check.
    commandResult run =
        runCommand("timeout",
                   {"60", "setpriv", std::string("--reuid=") + unusedUser, std::string("--regid=") + unusedUser,
                    "--clear-groups", "env", "ASAN_OPTIONS=detect_leaks=0", "prlimit", "--nproc=1", "--",
                    program.string(), "animate", gif, "--ticks", "3"},
                   dir);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err.rfind("gifframes: animate: the animation thread could not be started\n", 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");

    // With the thread it runs as ever.
    run = runCommand(GIFFRAMES_PATH, {"animate", gif, "--ticks", "3"}, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "pass 0 at 0 ms: frame 0, paint no\npass 1 at 100 ms: frame 1, paint yes\n"
                       "pass 2 at 200 ms: frame 0, paint yes\n");
}

} // namespace
