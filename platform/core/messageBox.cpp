// MessageBoxW forwards to the handler the host installed.
#include "platform/core/messageBox.h"

#include <atomic>
#include <cstdio>

#include "platform/core/wideString.h"

namespace {
std::atomic<messageBoxHandler> currentHandler{&messageBoxToStandardError};
}

messageBoxHandler setMessageBoxHandler(messageBoxHandler handler)
{
    return currentHandler.exchange(handler ? handler : &messageBoxToStandardError);
}

int messageBoxToStandardError(HWND, LPCWSTR text, LPCWSTR caption, UINT)
{
    std::string line = narrow(caption ? caption : u"") + ": " + narrow(text ? text : u"") + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return IDOK;
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    return currentHandler.load()(owner, text, caption, type);
}
