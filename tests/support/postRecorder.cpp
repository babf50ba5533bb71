// The post recorder used by the tests.
#include "tests/support/postRecorder.h"

#include <mutex>

namespace {
// A static handler appends each post's window and message to one list, shared by all recorders
// under a lock.
std::mutex recordLock;
std::vector<recordedPost> recorded;
} // namespace

postRecorder::postRecorder() : previous(setPostMessageHandler(&postRecorder::record)) { take(); }

postRecorder::~postRecorder() { setPostMessageHandler(previous); }

std::vector<recordedPost> postRecorder::take()
{
    std::lock_guard<std::mutex> guard(recordLock);
    std::vector<recordedPost> posts;
    // Swapping within one lock empties the list without losing a post that arrives meanwhile.
    posts.swap(recorded);
    return posts;
}

BOOL postRecorder::record(HWND window, UINT message, WPARAM, LPARAM)
{
    std::lock_guard<std::mutex> guard(recordLock);
    recorded.push_back({window, message});
    return TRUE;
}
