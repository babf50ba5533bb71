// Finding and raising a window across processes: a helper process opens a
// window, this one finds it by class and title and raises it with the
// handle's lowest bit set; once the helper is gone nothing is found. Only
// the user's own processes count: another user can neither take the name
// nor reach it, a folder another user could enter is never used, a peer
// that says nothing holds up no one, and a listener whose queue is full is
// still found.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/window/windowSystem.h"
#include "tests/support/scratchFolder.h"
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
        // A runtime folder of the test's own, as a desktop session gives one.
        runtime = scratchFolder() / "singleInstanceRuntime";
        std::filesystem::remove_all(runtime);
        std::filesystem::create_directories(runtime);
        chmod(runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    void TearDown() override
    {
        windowTest::TearDown();
        unsetenv("PELLANDOR_INSTANCE_SCOPE");
        unsetenv("XDG_RUNTIME_DIR");
        unsetenv("TMPDIR");
        std::filesystem::remove_all(runtime);
    }
    std::string scope;
    std::filesystem::path runtime;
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

// Another user (nobody) tries to take the name before this user's program
// starts, and to reach it once it runs: neither is possible, and this
// user's program is found and raised there as ever.
TEST_F(singleInstanceTest, anotherUserCanNeitherTakeNorReachTheName)
{
    std::string whyNot;
    if (!socketPeer::canRunAsAnotherUser(&whyNot))
        GTEST_SKIP() << whyNot;
    const std::string path = instanceEndpointPath(u"SINGLETEST", u"Single Test");
    ASSERT_EQ(path, (runtime / "pellandor" / instanceEndpointName(u"SINGLETEST", u"Single Test")).string());
    socketPeer squatter(true);
    EXPECT_FALSE(squatter.squat({path}));

    int output[2];
    pid_t child = spawnHelper(true, output);
    ASSERT_GT(child, 0);
    std::string buffer;
    ASSERT_TRUE(readLine(output[0], "ready", buffer));
    socketPeer foreignRequest(true);
    EXPECT_FALSE(foreignRequest.connectTo(path, 'R'));
    HWND found = FindWindowW(u"SINGLETEST", u"Single Test");
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(SetForegroundWindow(withLowBit(found)));
    EXPECT_TRUE(readLine(output[0], "raised", buffer));
    endHelper(child, output[0]);
}

// Without a private runtime folder the names live in TMPDIR/pellandor-UID.
// A folder there that another user made, that others may enter, or that is
// a link is never used, though a squatter answers on the name inside: the
// names move to the home folder, or, with none, there is no name, nothing is
// found, and the program's window stays unlisted.
TEST_F(singleInstanceTest, aFolderAnotherUserCouldEnterIsNeverUsed)
{
    std::string whyNot;
    if (!socketPeer::canRunAsAnotherUser(&whyNot))
        GTEST_SKIP() << whyNot;
    namespace fs = std::filesystem;
    const fs::path temporary = runtime / "tmp";
    fs::create_directories(temporary);
    chmod(temporary.c_str(), 01777);
    setenv("TMPDIR", temporary.c_str(), 1);
    const fs::path folder = temporary / ("pellandor-" + std::to_string(getuid()));
    const fs::path elsewhere = temporary / "elsewhere";
    const std::string name = instanceEndpointName(u"SINGLETEST", u"Single Test");
    const fs::path home = runtime / "home";
    const char* realHome = std::getenv("HOME");
    const std::string savedHome = realHome ? realHome : "";
    auto restoreHome = [&] {
        if (realHome)
            setenv("HOME", savedHome.c_str(), 1);
        else
            unsetenv("HOME");
    };
    // A runtime folder open to others sends the names to TMPDIR.
    chmod(runtime.c_str(), 0777);

    enum class made { othersFolder, openFolder, link };
    for (made kind : {made::othersFolder, made::openFolder, made::link}) {
        SCOPED_TRACE(int(kind));
        fs::remove_all(folder);
        fs::remove_all(elsewhere);
        fs::create_directories(elsewhere);
        chmod(elsewhere.c_str(), 0700);
        fs::path squatted = folder;
        if (kind == made::link) {
            fs::create_directory_symlink(elsewhere, folder);
            squatted = elsewhere;
        } else {
            fs::create_directories(folder);
        }
        chmod(squatted.c_str(), kind == made::openFolder ? 0777 : 0700);
        // The squatter's own folder, or one this user left open to it.
        if (kind != made::openFolder) {
            ASSERT_EQ(chown(squatted.c_str(), 65534, 65534), 0);
        }
        socketPeer squatter(true);
        ASSERT_TRUE(squatter.squat({(squatted / name).string()}));

        // With no home folder to go to: no name at all.
        unsetenv("HOME");
        EXPECT_EQ(instanceEndpointPath(u"SINGLETEST", u"Single Test"), "");
        EXPECT_EQ(FindWindowW(u"SINGLETEST", u"Single Test"), nullptr);
        int output[2];
        pid_t child = spawnHelper(true, output);
        ASSERT_GT(child, 0);
        std::string buffer;
        ASSERT_TRUE(readLine(output[0], "ready", buffer));
        EXPECT_EQ(FindWindowW(u"SINGLETEST", u"Single Test"), nullptr);
        endHelper(child, output[0]);

        // With one, the names move there, where only this user can make a
        // folder, and a second start finds the first again.
        fs::remove_all(home);
        fs::create_directories(home);
        setenv("HOME", home.c_str(), 1);
        const std::string inHome = instanceEndpointPath(u"SINGLETEST", u"Single Test");
        EXPECT_EQ(inHome.rfind((home / ".pellandor-").string(), 0), 0u) << inHome;
        EXPECT_EQ(fs::path(inHome).filename(), name);
        child = spawnHelper(true, output);
        ASSERT_GT(child, 0);
        buffer.clear();
        ASSERT_TRUE(readLine(output[0], "ready", buffer));
        EXPECT_NE(FindWindowW(u"SINGLETEST", u"Single Test"), nullptr);
        endHelper(child, output[0]);
    }
    restoreHome();
    // Once the folder is this user's own and private, it serves.
    fs::remove_all(folder);
    EXPECT_EQ(instanceEndpointPath(u"SINGLETEST", u"Single Test"), (folder / name).string());
    chmod(runtime.c_str(), 0700);
}

// Connections that fill the listener's queue while it cannot take them (its
// process stopped, as under a flood): a start that looks then still finds
// the window, rather than taking it for none and opening a second, and
// raises it once the listener goes on.
TEST_F(singleInstanceTest, aListenerWithAFullQueueIsStillFound)
{
    int output[2];
    pid_t child = spawnHelper(true, output);
    ASSERT_GT(child, 0);
    std::string buffer;
    ASSERT_TRUE(readLine(output[0], "ready", buffer));
    const std::string path = instanceEndpointPath(u"SINGLETEST", u"Single Test");
    ASSERT_EQ(kill(child, SIGSTOP), 0);

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    std::vector<int> flood;
    bool full = false;
    while (!full && flood.size() < 4096) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ASSERT_GE(fd, 0);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            flood.push_back(fd);
        } else {
            full = errno == EAGAIN;
            close(fd);
        }
    }
    EXPECT_TRUE(full);
    HWND found = FindWindowW(u"SINGLETEST", u"Single Test");
    EXPECT_NE(found, nullptr);
    ASSERT_EQ(kill(child, SIGCONT), 0);
    if (found) {
        EXPECT_TRUE(SetForegroundWindow(withLowBit(found)));
        EXPECT_TRUE(readLine(output[0], "raised", buffer));
    }
    for (int fd : flood)
        close(fd);
    endHelper(child, output[0]);
}

// A running window's listener: another user cannot connect at all; a peer
// of this user that connects and says nothing stays connected while this
// user's request is served.
TEST_F(singleInstanceTest, theListenerServesItsOwnUserWhateverOthersDo)
{
    std::string whyNot;
    bool crossUser = socketPeer::canRunAsAnotherUser(&whyNot);
    int output[2];
    pid_t child = spawnHelper(true, output);
    ASSERT_GT(child, 0);
    std::string buffer;
    ASSERT_TRUE(readLine(output[0], "ready", buffer));
    const std::string name = instanceEndpointPath(u"SINGLETEST", u"Single Test");

    socketPeer foreignRequest(true), ownSilent(false);
    if (crossUser) {
        EXPECT_FALSE(foreignRequest.connectTo(name, 'R'));
    }
    ASSERT_TRUE(ownSilent.connectTo(name, 0));

    HWND found = FindWindowW(u"SINGLETEST", u"Single Test");
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(SetForegroundWindow(withLowBit(found)));
    // The raise was served while the silent peer still waits its turn: the
    // listener never waited for it.
    EXPECT_TRUE(ownSilent.stillConnected());
    EXPECT_TRUE(readLine(output[0], "raised", buffer));
    endHelper(child, output[0]);
    if (!crossUser)
        GTEST_SKIP() << "the other user's peers did not run: " << whyNot;
}

} // namespace
