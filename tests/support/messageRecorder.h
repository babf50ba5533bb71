// Records every message box in order and answers OK, for the tests. Install
// one for a test's scope; the previous handler comes back on destruction.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/core/messageBox.h"
#include "platform/core/wideString.h"

struct recordedMessage {
    std::string caption;
    std::string text;
    bool operator==(const recordedMessage&) const = default;
};

class messageRecorder {
public:
    messageRecorder();
    ~messageRecorder();
    messageRecorder(const messageRecorder&) = delete;
    messageRecorder& operator=(const messageRecorder&) = delete;

    std::vector<recordedMessage> messages() const;
    void clear();

private:
    static int record(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
    messageBoxHandler previous;
};
