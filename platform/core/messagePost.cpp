// PostMessageW forwards to the handler the window system installed.
#include "platform/core/messagePost.h"

#include <atomic>

namespace {
std::atomic<postMessageHandler> currentHandler{&postMessageNowhere};
}

postMessageHandler setPostMessageHandler(postMessageHandler handler)
{
    // Null becomes the default before it is stored, so PostMessageW can call whatever it loads
    // without a check; the exchange swaps and returns the old handler atomically.
    return currentHandler.exchange(handler ? handler : &postMessageNowhere);
}

BOOL postMessageNowhere(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return currentHandler.load()(window, message, wParam, lParam);
}
