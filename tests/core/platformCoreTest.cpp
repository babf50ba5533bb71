// Wide strings, message box routing, kernel handles and whole-file reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/kernelHandles.h"
#include "platform/core/messageBox.h"
#include "platform/core/wideString.h"
#include "platform/posix/devicePath.h"
#include "platform/posix/fileApi.h"
#include "tests/support/messageRecorder.h"

TEST(wideString, roundTripsUtf8)
{
    // The cases cover an empty string, plain ASCII, a two-byte character and a four-byte one,
    // which lies above U+FFFF and so takes a surrogate pair in UTF-16.
    for (std::string text : {"", "PellandorPPC", "caf\xC3\xA9", "\xF0\x9F\x98\x80 smile"})
        EXPECT_EQ(narrow(widen(text)), text);
    // 0xFF can't occur in UTF-8, and 0xC3 opens a two-byte sequence that ends here without its
    // second byte. Each gives exactly one replacement character.
    EXPECT_EQ(widen("\xFF"), u"\uFFFD");
    EXPECT_EQ(widen("\xC3"), u"\uFFFD");
}

TEST(messageBox, recorderSeesBoxesInOrder)
{
    messageRecorder recorder;
    MessageBoxW(nullptr, u"first", u"error", MB_TOPMOST | MB_SETFOREGROUND);
    MessageBoxW(nullptr, u"second", u"failed", MB_TOPMOST | MB_SETFOREGROUND);
    // A recorded message holds the caption first, then the text, the reverse of the order
    // MessageBoxW takes them in.
    std::vector<recordedMessage> expected{{"error", "first"}, {"failed", "second"}};
    EXPECT_EQ(recorder.messages(), expected);
}

// A thread's own handler catches that thread's boxes only: the process-wide
// handler still sees every other thread's, and after the thread's handler is
// taken away, the thread's own boxes go to the process-wide one again.
thread_local std::vector<std::string> boxesCaughtHere;

int catchOnThisThread(HWND, LPCWSTR text, LPCWSTR caption, UINT)
{
    boxesCaughtHere.push_back(messageBoxLine(text, caption));
    return IDOK;
}

TEST(messageBox, threadHandlerTakesPrecedenceOnItsThreadOnly)
{
    messageRecorder recorder;
    std::vector<std::string> caughtOnWorker;
    std::thread worker([&] {
        // Setting a handler returns the one it replaces: null at first on this new thread, then
        // catchOnThisThread when null takes it away again.
        EXPECT_EQ(setThreadMessageBoxHandler(&catchOnThisThread), nullptr);
        MessageBoxW(nullptr, u"on the worker", u"error", MB_TOPMOST | MB_SETFOREGROUND);
        EXPECT_EQ(setThreadMessageBoxHandler(nullptr), &catchOnThisThread);
        MessageBoxW(nullptr, u"worker, handler gone", u"error", MB_TOPMOST | MB_SETFOREGROUND);
        // The list is thread_local and ends with the worker, so it is copied out while the worker
        // still runs.
        caughtOnWorker = boxesCaughtHere;
    });
    // Joining first makes caughtOnWorker readable here and fixes the order in the recorder: the
    // worker's second box, then the main thread's.
    worker.join();
    MessageBoxW(nullptr, u"on the main thread", u"failed", MB_TOPMOST | MB_SETFOREGROUND);

    EXPECT_EQ(caughtOnWorker, std::vector<std::string>{"error: on the worker"});
    EXPECT_TRUE(boxesCaughtHere.empty());
    std::vector<recordedMessage> expected{{"error", "worker, handler gone"}, {"failed", "on the main thread"}};
    EXPECT_EQ(recorder.messages(), expected);
}

TEST(kernelHandles, closedHandleIsStale)
{
    HANDLE h = registerKernelObject(std::make_shared<kernelObject>());
    EXPECT_NE(lookupKernelObject(h), nullptr);
    // The first close ends the handle, so the lookup finds nothing and a second close reports
    // failure.
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(lookupKernelObject(h), nullptr);
    EXPECT_FALSE(CloseHandle(h));
    HANDLE reused = registerKernelObject(std::make_shared<kernelObject>());
    EXPECT_NE(reused, h); // the slot is reused, the handle is not
    EXPECT_EQ(lookupKernelObject(h), nullptr);
    CloseHandle(reused);
    EXPECT_EQ(lookupKernelObject(nullptr), nullptr);
    EXPECT_EQ(lookupKernelObject(INVALID_HANDLE_VALUE), nullptr);
}

namespace {
HANDLE openForRead(const wideString& path)
{
    // OPEN_EXISTING never creates a file, so a missing path comes back as INVALID_HANDLE_VALUE.
    return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}
} // namespace

TEST(fileApi, readsWholeFileByDevicePath)
{
    // The process id keeps test processes running at the same time out of each other's directory.
    auto root = std::filesystem::temp_directory_path() / ("pellandor-files-" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "Pellandor");
    // The temporary stream closes at the end of this statement, so all seven bytes are written
    // before the file is opened below.
    std::ofstream(root / "Pellandor" / "x.GIF", std::ios::binary) << "GIF89a!";
    setDataRoot(root.string());

    HANDLE file = openForRead(u"\\Pellandor\\x.GIF");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_BEGIN), 0u);
    // This must stop the test on a mismatch, since the buffer below holds exactly seven bytes,
    // with no terminator.
    ASSERT_EQ(GetFileSize(file, nullptr), 7u);
    char buffer[7];
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(file, buffer, 7, &read, nullptr));
    EXPECT_EQ(read, 7u);
    EXPECT_EQ(std::string(buffer, 7), "GIF89a!");
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_FALSE(ReadFile(file, buffer, 7, &read, nullptr));

    EXPECT_EQ(openForRead(u"\\Pellandor\\missing.GIF"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(openForRead(u"\\Pellandor"), INVALID_HANDLE_VALUE) << "a directory is not a file";
    // Without a leading backslash the path is not placed under the data root but comes back
    // unchanged.
    EXPECT_EQ(hostPath(u"relative/host.gif"), "relative/host.gif");
    std::filesystem::remove_all(root);
}
