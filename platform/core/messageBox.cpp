// MessageBoxW forwards to the handler the host installed.
#include "platform/core/messageBox.h"

#include <atomic>
#include <cstdio>
#include <utility>

#include "platform/core/wideString.h"

namespace {
std::atomic<messageBoxHandler> currentHandler{&messageBoxToStandardError};
thread_local messageBoxHandler threadHandler = nullptr;
} // namespace

messageBoxHandler setMessageBoxHandler(messageBoxHandler handler)
{
    // Null is swapped for the default here, so MessageBoxW can call the loaded handler unchecked.
    return currentHandler.exchange(handler ? handler : &messageBoxToStandardError);
}

messageBoxHandler setThreadMessageBoxHandler(messageBoxHandler handler)
{
    return std::exchange(threadHandler, handler);
}

std::string messageBoxLine(LPCWSTR text, LPCWSTR caption)
{
    return narrow(caption ? caption : u"") + ": " + narrow(text ? text : u"");
}

int messageBoxToStandardError(HWND, LPCWSTR text, LPCWSTR caption, UINT)
{
    std::string line = messageBoxLine(text, caption) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return IDOK;
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    messageBoxHandler handler = threadHandler ? threadHandler : currentHandler.load();
    return handler(owner, text, caption, type);
}
