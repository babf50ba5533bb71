// gifframes play: watches GIF files move. Every file gets a gifDisplayer on
// one window of the emulated screen, shown in a desktop window; the files
// sit side by side (a new row when the next one would not fit) and the
// shared animation thread animates them. Escape, or closing the desktop
// window, quits.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "display/gifDisplayer.h"
#include "platform/platform.h"
#include "platform/window/screen/screen.h"
#include "tools/gifframes/commands.h"
#include "tools/gifframes/displayCommands.h"

namespace {

const char* const playUsage = "play FILE... [--zoom Z] [--rules classic|standard]";
constexpr int32_t largestZoom = 16;
// Space around and between the pictures, in screen pixels.
constexpr int32_t playGap = 8;
const WCHAR playClassName[] = u"GIFFRAMESPLAY";
const WCHAR playTitle[] = u"gifframes play";

LRESULT playWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            DestroyWindow(window);
            return 0;
        }
        break;
    case WM_PAINT: {
        // The class brush clears what was invalidated; the animation thread
        // draws the pictures over it on its next pass.
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Places pictures of the given sizes left to right from the top-left corner,
// starting a new row when one would pass `areaWidth`.
std::vector<POINT> layOutSideBySide(const std::vector<POINT>& sizes, int32_t areaWidth)
{
    std::vector<POINT> places;
    int32_t x = playGap, y = playGap, rowHeight = 0;
    for (const POINT& size : sizes) {
        if (x > playGap && x + size.x > areaWidth - playGap) {
            x = playGap;
            y += rowHeight + playGap;
            rowHeight = 0;
        }
        places.push_back({x, y});
        x += size.x + playGap;
        rowHeight = std::max<int32_t>(rowHeight, size.y);
    }
    return places;
}

}  // namespace

int runPlay(int argc, char** argv)
{
    std::vector<std::string> files;
    displayPlacement placement;
    for (int i = 1; i < argc;) {
        const std::string word = argv[i];
        bool taken = false;
        std::string problem;
        // The viewer places the pictures itself: --at has no meaning here.
        if (word == "--at")
            return usageError(playUsage);
        if (!parsePlacementOption(argc, argv, i, placement, taken, problem)) {
            std::fprintf(stderr, "gifframes play: %s\n", problem.c_str());
            return usageError(playUsage);
        }
        if (taken)
            continue;
        if (word.size() > 1 && word[0] == '-')
            return usageError(playUsage);
        files.push_back(word);
        ++i;
    }
    if (placement.zoom < 1 || placement.zoom > largestZoom) {
        std::fprintf(stderr, "gifframes play: --zoom takes 1 to %d\n", int(largestZoom));
        return usageError(playUsage);
    }
    const int32_t zoom = placement.zoom;
    if (files.empty())
        return usageError(playUsage);

    // A viewer on an invisible screen would only wait forever: the desktop or nothing.
    if (!startScreen("sdl")) {
        reportProblem("play", "no desktop display to open a window on (run it under xvfb-run "
                              "for a virtual one)");
        return 1;
    }
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = playWindowProc;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = playClassName;
    HWND window = nullptr;
    if (RegisterClassW(&windowClass))
        window = CreateWindowExW(0, playClassName, playTitle, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    if (!window) {
        stopScreen();
        reportProblem("play", "the window could not be created");
        return 1;
    }
    UpdateWindow(window);
    HDC dc = GetDC(window);
    RECT client = {};
    GetClientRect(window, &client);

    // Load everything first (a failure shows its message box on the
    // screen), then place what loaded and let it move.
    int status = 0;
    std::vector<gifDisplayer*> displayers;
    std::vector<POINT> sizes;
    for (const std::string& file : files) {
        auto* displayer = new gifDisplayer(initialDecodeCapacity);
        displayer->rules = placement.rules;
        if (displayer->load(widen(file), dc, 1, window, zoom, 0, 0)) {
            displayers.push_back(displayer);
            sizes.push_back({displayer->screenDescriptor.width * zoom, displayer->screenDescriptor.height * zoom});
        } else {
            reportProblem(file, "did not load");
            status = 1;
            displayer->releaseResources();
            delete displayer;
        }
    }
    std::vector<POINT> places = layOutSideBySide(sizes, client.right - client.left);
    for (size_t i = 0; i < displayers.size(); ++i) {
        displayers[i]->originX = places[i].x;
        displayers[i]->originY = places[i].y;
        displayers[i]->startAnimation();
    }

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    for (gifDisplayer* displayer : displayers) {
        displayer->releaseResources();
        delete displayer;
    }
    ReleaseDC(window, dc);
    stopScreen();
    return status;
}
