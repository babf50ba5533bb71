// Finding and raising a window across processes: a helper process opens a
// window, this one finds it by class and title and raises it with the
// handle's lowest bit set; once the helper is gone nothing is found.
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "tests/window/windowTestSupport.h"

extern char** environ;

namespace {

class singleInstanceTest : public windowTest {
protected:
    void SetUp() override
    {
        windowTest::SetUp();
        // Tests running side by side each get their own scope.
        scope = "windowTest-" + std::to_string(getpid());
        setenv("PELLANDOR_INSTANCE_SCOPE", scope.c_str(), 1);
    }
    void TearDown() override
    {
        windowTest::TearDown();
        unsetenv("PELLANDOR_INSTANCE_SCOPE");
    }
    std::string scope;
};

// Reads lines from a child until one equals `wanted`; false at the end of
// its output or after the real-time guard.
bool readLine(int fd, const std::string& wanted, std::string& buffer)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        size_t end;
        while ((end = buffer.find('\n')) != std::string::npos) {
            std::string line = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            if (line == wanted)
                return true;
        }
        int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                           .count());
        pollfd ready{fd, POLLIN, 0};
        if (left <= 0 || poll(&ready, 1, left) != 1)
            return false;
        char chunk[256];
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got <= 0)
            return false;
        buffer.append(chunk, size_t(got));
    }
}

TEST_F(singleInstanceTest, anotherProcessesWindowIsFoundAndRaised)
{
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    char program[] = WINDOW_INSTANCE_HELPER;
    char className[] = "SINGLETEST";
    char title[] = "Single Test";
    char* arguments[] = {program, className, title, nullptr};
    pid_t child;
    ASSERT_EQ(posix_spawn(&child, program, &actions, nullptr, arguments, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    std::string buffer;
    ASSERT_TRUE(readLine(output[0], "ready", buffer));

    EXPECT_EQ(FindWindowW(u"SINGLETEST", u"Other title"), nullptr);
    HWND found = FindWindowW(u"singletest", u"Single Test"); // the class in any case
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(FindWindowW(u"SINGLETEST", u"Single Test"), found);
    EXPECT_FALSE(IsWindow(found)); // not a window of this process
    EXPECT_TRUE(SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(found) | 1)));
    EXPECT_TRUE(readLine(output[0], "raised", buffer));
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    close(output[0]);

    // Gone with its process: found no more, and the old handle raises nothing.
    EXPECT_EQ(FindWindowW(u"SINGLETEST", u"Single Test"), nullptr);
    EXPECT_FALSE(SetForegroundWindow(found));
}

TEST_F(singleInstanceTest, windowsOfThisProcessAreFoundByClassAndTitle)
{
    HWND window = CreateWindowExW(0, testWindowClass(), u"Local title", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    HWND other = makeTestWindow(WS_VISIBLE, 0, 40, 10, 10);
    EXPECT_EQ(FindWindowW(u"WINDOWTESTCLASS", u"Local title"), window);
    EXPECT_EQ(FindWindowW(testWindowClass(), u"Missing"), nullptr);
    EXPECT_EQ(FindWindowW(u"noSuchClass", u"Local title"), nullptr);
    EXPECT_EQ(GetForegroundWindow(), other);
    EXPECT_TRUE(SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(window) | 1)));
    EXPECT_EQ(GetForegroundWindow(), window);
    DestroyWindow(window);
    EXPECT_EQ(FindWindowW(testWindowClass(), u"Local title"), nullptr);
}

} // namespace
