// Finding and raising a window across processes: a helper process opens a
// window, this one finds it by class and title and raises it with the
// handle's lowest bit set; once the helper is gone nothing is found. Only
// the user's own processes count: another user's listener on the name is
// no window, another user's request raises nothing, and a peer that says
// nothing holds up no one.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/window/windowSystem.h"
#include "tests/support/socketPeer.h"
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
        int left =
            int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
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

// Starts the helper with a window "Single Test" of class SINGLETEST (that
// stays after being raised when `stays`); its standard output in output[0].
pid_t spawnHelper(bool stays, int output[2])
{
    if (pipe(output) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    char program[] = WINDOW_INSTANCE_HELPER;
    char className[] = "SINGLETEST";
    char title[] = "Single Test";
    char stay[] = "stay";
    char* arguments[] = {program, className, title, stays ? stay : nullptr, nullptr};
    pid_t child;
    if (posix_spawn(&child, program, &actions, nullptr, arguments, environ) != 0)
        child = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    return child;
}

// Ends a helper that stays, and its output.
void endHelper(pid_t child, int output)
{
    kill(child, SIGTERM);
    int status;
    waitpid(child, &status, 0);
    close(output);
}

HWND withLowBit(HWND window) { return reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(window) | 1); }

TEST_F(singleInstanceTest, anotherProcessesWindowIsFoundAndRaised)
{
    int output[2];
    pid_t child = spawnHelper(false, output);
    ASSERT_GT(child, 0);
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

// Another user (nobody) binds the names first: what this user's program
// finds. With one name taken the helper listens on the next and is found;
// with every name taken it stays unlisted, and nothing is found rather than
// the squatter.
TEST_F(singleInstanceTest, anotherUsersListenerIsNoWindow)
{
    std::string whyNot;
    if (!socketPeer::canRunAsAnotherUser(&whyNot))
        GTEST_SKIP() << whyNot;
    for (int squatted : {1, instanceEndpointAlternates}) {
        SCOPED_TRACE(testing::Message() << squatted << " names taken");
        std::vector<std::string> names;
        for (int alternate = 0; alternate < squatted; ++alternate)
            names.push_back(instanceEndpointName(u"SINGLETEST", u"Single Test", alternate));
        socketPeer squatter(true);
        ASSERT_TRUE(squatter.squat(names));
        EXPECT_EQ(FindWindowW(u"SINGLETEST", u"Single Test"), nullptr);

        int output[2];
        pid_t child = spawnHelper(true, output);
        ASSERT_GT(child, 0);
        std::string buffer;
        ASSERT_TRUE(readLine(output[0], "ready", buffer));
        HWND found = FindWindowW(u"SINGLETEST", u"Single Test");
        if (squatted < instanceEndpointAlternates) {
            ASSERT_NE(found, nullptr);
            EXPECT_TRUE(SetForegroundWindow(withLowBit(found)));
            EXPECT_TRUE(readLine(output[0], "raised", buffer));
        } else {
            EXPECT_EQ(found, nullptr);
        }
        endHelper(child, output[0]);
    }
}

// A running window's listener: another user's request is dropped unanswered
// and raises nothing; peers that connect and say nothing (another user's
// and this user's) stay connected while this user's request is served.
TEST_F(singleInstanceTest, theListenerServesItsOwnUserWhateverOthersDo)
{
    std::string whyNot;
    bool crossUser = socketPeer::canRunAsAnotherUser(&whyNot);
    int output[2];
    pid_t child = spawnHelper(true, output);
    ASSERT_GT(child, 0);
    std::string buffer;
    ASSERT_TRUE(readLine(output[0], "ready", buffer));
    const std::string name = instanceEndpointName(u"SINGLETEST", u"Single Test", 0);

    socketPeer foreignRequest(true), foreignSilent(true), ownSilent(false);
    if (crossUser) {
        ASSERT_TRUE(foreignRequest.connectTo(name, 'R'));
        EXPECT_EQ(foreignRequest.reply(), 0); // closed without "K"
        ASSERT_TRUE(foreignSilent.connectTo(name, 0));
    }
    ASSERT_TRUE(ownSilent.connectTo(name, 0));

    HWND found = FindWindowW(u"SINGLETEST", u"Single Test");
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(SetForegroundWindow(withLowBit(found)));
    // The raise was served while the silent peer still waits its turn: the
    // listener never waited for it. The first "raised" is this request's,
    // since the other user's was refused above.
    EXPECT_TRUE(ownSilent.stillConnected());
    EXPECT_TRUE(readLine(output[0], "raised", buffer));
    endHelper(child, output[0]);
    if (!crossUser)
        GTEST_SKIP() << "the other user's peers did not run: " << whyNot;
}

} // namespace
