// The message box recorder used by the tests.
#include "tests/support/messageRecorder.h"

#include <gtest/gtest.h>

namespace {
// A static handler stands in for the message box and appends to one list that all recorders share
// under a lock.
std::mutex recordLock;
std::vector<recordedMessage> recorded;
} // namespace

messageRecorder::messageRecorder() : previous(setMessageBoxHandler(&messageRecorder::record)) { clear(); }

// Puts back what this recorder replaced, so nested recorders must end in reverse order.
messageRecorder::~messageRecorder() { setMessageBoxHandler(previous); }

std::vector<recordedMessage> messageRecorder::messages() const
{
    std::lock_guard<std::mutex> guard(recordLock);
    return recorded;
}

void messageRecorder::clear()
{
    std::lock_guard<std::mutex> guard(recordLock);
    recorded.clear();
}

int messageRecorder::record(HWND, LPCWSTR text, LPCWSTR caption, UINT type)
{
    EXPECT_EQ(type, MB_TOPMOST | MB_SETFOREGROUND) << "every box is top-most and set to the foreground";
    std::lock_guard<std::mutex> guard(recordLock);
    // A null caption or text is stored as an empty string.
    recorded.push_back({narrow(caption ? caption : u""), narrow(text ? text : u"")});
    return IDOK;
}
