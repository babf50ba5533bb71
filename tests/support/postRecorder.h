// Records every PostMessageW in order, from any thread, and reports it
// queued: tests of code that posts (the animation thread's paint messages)
// watch the posts without making windows. Install one for a test's scope;
// the previous handler comes back on destruction.
#pragma once

#include <vector>

#include "platform/core/messagePost.h"

struct recordedPost {
    HWND window = nullptr;
    UINT message = 0;
    bool operator==(const recordedPost&) const = default;
};

class postRecorder {
public:
    postRecorder();
    ~postRecorder();
    postRecorder(const postRecorder&) = delete;
    postRecorder& operator=(const postRecorder&) = delete;

    // The posts so far, oldest first; taking them clears the record.
    std::vector<recordedPost> take();

private:
    static BOOL record(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    postMessageHandler previous;
};
