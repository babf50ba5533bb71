// A second process for the single-instance test: opens a window of the
// class and title it is given on a headless screen, says "ready", and when
// another process raises that window says "raised" and exits with 0 (with a
// third argument "stay", it stays until it is killed).
#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "platform/window/screen/screen.h"

namespace {

bool ready = false;
bool stays = false;

LRESULT helperProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ACTIVATE && ready && LOWORD(wParam) != WA_INACTIVE) {
        std::puts("raised");
        std::fflush(stdout);
        if (!stays)
            PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int main(int argc, char** argv)
{
    stays = argc == 4 && std::string(argv[3]) == "stay";
    if ((argc != 3 && !stays) || !startScreen("headless"))
        return 2;
    wideString className = widen(argv[1]), title = widen(argv[2]);
    WNDCLASSW info{};
    info.lpfnWndProc = &helperProc;
    info.lpszClassName = className.c_str();
    RegisterClassW(&info);
    HWND window = CreateWindowExW(0, className.c_str(), title.c_str(), WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    // Another window takes the front, so that being raised shows.
    HWND other = CreateWindowExW(0, className.c_str(), u"other", WS_VISIBLE, 0, 40, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
    if (!window || !other)
        return 3;
    ready = true;
    std::puts("ready");
    std::fflush(stdout);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0))
        DispatchMessageW(&message);
    DestroyWindow(other);
    DestroyWindow(window);
    stopScreen();
    return int(message.wParam);
}
