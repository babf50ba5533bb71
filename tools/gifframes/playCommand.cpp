// gifframes play: a desktop GIF viewer. The files are shown one at a time,
// each by a gifDisplayer that animates it on the shared animation thread
// into a picture of the GIF's own size (viewerPicture.h); the window draws
// that picture at its scale over the chosen background (viewerView.h). The
// window is resizable and may go full screen; the picture fits it at a
// whole zoom when it can, and zooms and pans with the keys and the mouse.
// The title strip is the status line (viewerStatus.h).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "display/memorySurface.h"
#include "platform/platform.h"
#include "platform/window/screen/screen.h"
#include "platform/window/windowSystem.h"
#include "tools/gifframes/commandUsage.h"
#include "tools/gifframes/commands.h"
#include "tools/gifframes/displayCommands.h"
#include "tools/gifframes/gifSummary.h"
#include "tools/gifframes/inputFile.h"
#include "tools/gifframes/limitOptions.h"
#include "tools/gifframes/viewerPicture.h"
#include "tools/gifframes/viewerStatus.h"
#include "tools/gifframes/viewerView.h"

namespace {

// The window is never smaller than this, whatever the picture.
constexpr int32_t smallestContentWidth = 320;
constexpr int32_t smallestContentHeight = 120;
// How far the pointer moves with the button down before it is a drag, not a click.
constexpr int32_t dragThreshold = 4;
const WCHAR playClassName[] = u"GIFFRAMESPLAY";

// Virtual keys the viewer answers that the window system does not name.
constexpr WPARAM keyPageUp = 0x21, keyPageDown = 0x22, keyEnd = 0x23, keyHome = 0x24, keyRight = 0x27;
constexpr WPARAM keyPadPlus = 0x6B, keyPadMinus = 0x6D, keyF11 = 0x7A, keyPlus = 0xBB, keyMinus = 0xBD;
constexpr WPARAM keyOpenBracket = 0xDB, keyCloseBracket = 0xDD;

struct viewer {
    std::vector<std::string> files;
    size_t current = 0;
    gifRules rules = gifRules::standard;
    viewerTiming timing;
    bool paused = false;
    HWND window = nullptr;
    HDC dc = nullptr;
    viewerPicture picture;
    std::string problem; // why the current file is not shown
    int32_t plays = 1;   // the play under way, counting from 1
    int32_t lastFrame = 0;
    int status = 0; // 1 once a file failed
    // "-" among the files: standard input, read once.
    bool standardInputRead = false;
    std::vector<uint8_t> standardInput;
    std::string standardInputProblem;

    // The view: fitting follows the window's size; an explicit zoom stays.
    bool fitting = true;
    viewPlace place;
    viewLook look;
    bool fullScreen = false;
    // What the window is drawn from: its size, its pixels, their bitmap.
    viewSize shownSize;
    std::vector<uint32_t> canvas;
    HBITMAP canvasBitmap = nullptr;
    HDC canvasDc = nullptr;
    HGDIOBJ canvasSaved = nullptr;

    // The button held on the picture: where, and the place it started from.
    bool pressed = false, dragged = false;
    int32_t pressX = 0, pressY = 0;
    viewPlace pressPlace;
};

viewer* active = nullptr; // the one viewer of the process, for its window procedure

viewSize contentSize(viewer& v)
{
    RECT client{};
    GetClientRect(v.window, &client);
    return {int32_t(client.right), int32_t(client.bottom)};
}

// ---- The status line ---------------------------------------------------------

std::string fileName(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void showStatus(viewer& v)
{
    viewStatus status;
    status.name = fileName(v.files[v.current]);
    status.index = v.current;
    status.files = v.files.size();
    status.problem = v.problem;
    status.paused = v.paused;
    status.speed = v.timing.speed;
    status.percent = viewPercent(v.place.scale);
    if (v.picture.shown()) {
        viewerFrame frame = v.picture.frame();
        // The animation thread moves on by itself: a frame before the last
        // one seen means it went round.
        if (!v.paused && frame.index < v.lastFrame)
            ++v.plays;
        v.lastFrame = frame.index;
        status.frame = frame.index;
        status.frames = frame.count;
        status.delayMs = frame.delayMs;
        status.warnings = v.picture.warnings();
    }
    status.play = v.plays;
    labelStyle style;
    style.bold = true;
    // The title strip's room: the screen less its margins.
    const int32_t room = screenWidth() - 16;
    std::string line =
        viewStatusLine(status, room, [&](const std::string& text) { return measureLabel(widen(text), style); });
    SetWindowTextW(v.window, widen(line).c_str());
}

// ---- Drawing -------------------------------------------------------------------

void paintWindow(viewer& v)
{
    const viewSize size = contentSize(v);
    if (size.width <= 0 || size.height <= 0)
        return;
    if (!(size == v.shownSize) || !v.canvasBitmap) {
        freeMemorySurface(v.canvasBitmap, v.canvasDc, v.canvasSaved);
        createMemorySurface(v.dc, size.width, size.height, v.canvasBitmap, v.canvasDc, v.canvasSaved);
        v.canvas.assign(size_t(size.width) * size_t(size.height), 0);
        v.shownSize = size;
    }
    viewPaint(v.picture.pixels(), v.place, v.look, viewTarget{v.canvas.data(), size, size.width});
    SetBitmapBits(v.canvasBitmap, DWORD(v.canvas.size() * 4), v.canvas.data());
    BitBlt(v.dc, 0, 0, size.width, size.height, v.canvasDc, 0, 0, SRCCOPY);
}

void redraw(viewer& v)
{
    paintWindow(v);
    showStatus(v);
}

// ---- The window's size and the picture's place ---------------------------------

// The scale and place for the window as it is now.
void fitView(viewer& v)
{
    const viewSize window = contentSize(v);
    const viewSize picture = v.picture.size();
    if (v.fitting)
        v.place = viewCentred(viewFittingScale(picture, window), picture, window);
    else
        v.place = viewClamped(v.place, picture, window);
}

// The screen sized for the picture at the view's scale (the scale that fits
// the desktop when fitting), within the desktop; the backend keeps the
// window's place, moving it only as far as it must. Full screen stays.
void sizeWindowForPicture(viewer& v)
{
    int32_t roomWidth = 0, roomHeight = 0;
    const viewSize picture = v.picture.size();
    if (v.fullScreen || picture.width <= 0 || !screenDesktopArea(&roomWidth, &roomHeight))
        return;
    const viewSize room = {roomWidth, std::max(roomHeight - screenTitleStripHeight, 1)};
    const double scale = v.fitting ? viewFittingScale(picture, room) : v.place.scale;
    auto extent = [](int32_t pixels, double scale, int32_t least, int32_t most) {
        return std::clamp(int32_t(std::ceil(pixels * scale - 1e-9)), std::min(least, most), most);
    };
    const int32_t width = extent(picture.width, scale, smallestContentWidth, room.width);
    const int32_t height = extent(picture.height, scale, smallestContentHeight, room.height);
    v.place.scale = scale;
    resizeScreen(width, height + screenTitleStripHeight);
}

// The screen changed size (the user, full screen, or the viewer itself):
// the window fills it below the title strip.
void screenChanged(viewer& v)
{
    MoveWindow(v.window, 0, screenTitleStripHeight, screenWidth(), screenHeight() - screenTitleStripHeight, TRUE);
    fitView(v);
    redraw(v);
}

// ---- Showing a file --------------------------------------------------------

// The bytes of `path`, read whole (see inputFile.h); standard input is read
// once and kept, so it can be shown again.
bool readShownFile(viewer& v, const std::string& path, std::vector<uint8_t>& bytes, std::string& problem)
{
    if (!isStandardStream(path))
        return readInputFile(path, bytes, problem);
    if (!v.standardInputRead) {
        v.standardInputRead = true;
        if (!readInputFile(path, v.standardInput, v.standardInputProblem))
            v.standardInput.clear();
    }
    bytes = v.standardInput;
    problem = v.standardInputProblem;
    return problem.empty();
}

// Shows the current file from `frame`, or its error in the status line; the
// window is sized for it.
void showCurrent(viewer& v, int32_t frame)
{
    const std::string& path = v.files[v.current];
    std::vector<uint8_t> stream;
    if (readShownFile(v, path, stream, v.problem))
        v.problem = v.picture.open(path, stream, v.rules, v.timing, v.dc, v.window);
    if (!v.problem.empty()) {
        reportProblem(path, v.problem);
        v.status = 1;
    } else {
        v.look.gifColour = v.picture.gifBackground();
        v.picture.startAt(frame, !v.paused);
    }
    v.lastFrame = v.picture.frame().index;
    sizeWindowForPicture(v);
    screenChanged(v);
}

// ---- Keys and the mouse ------------------------------------------------------------

void moveToFile(viewer& v, int32_t step)
{
    const size_t count = v.files.size();
    v.current = step > 0 ? (v.current + 1) % count : (v.current + count - 1) % count;
    v.plays = 1;
    showCurrent(v, 0);
}

void stepFrame(viewer& v, int32_t step)
{
    if (!v.picture.shown())
        return;
    v.paused = true;
    const viewerFrame frame = v.picture.frame();
    v.picture.startAt((frame.index + step + frame.count) % frame.count, false);
    redraw(v);
}

void togglePause(viewer& v)
{
    v.paused = !v.paused;
    if (v.picture.shown())
        v.picture.startAt(v.picture.frame().index, !v.paused);
    showStatus(v);
}

void goToEnd(viewer& v, bool last)
{
    v.plays = 1;
    if (!v.picture.shown())
        return;
    v.picture.startAt(last ? v.picture.frame().count - 1 : 0, !v.paused);
    v.lastFrame = v.picture.frame().index;
    redraw(v);
}

// A zoom key: the next whole zoom, with the window sized for it.
void zoomStep(viewer& v, int direction)
{
    const viewSize window = contentSize(v);
    v.fitting = false;
    double scale = viewZoomStep(v.place.scale, direction);
    v.place = viewZoomedAbout(v.place, scale, window.width / 2.0, window.height / 2.0);
    sizeWindowForPicture(v);
    screenChanged(v);
}

void fitAgain(viewer& v)
{
    v.fitting = true;
    sizeWindowForPicture(v);
    screenChanged(v);
}

// The wheel: zoom about the pointer, the window as it is.
void wheelZoom(viewer& v, int direction, int32_t x, int32_t y)
{
    v.fitting = false;
    v.place = viewClamped(viewZoomedAbout(v.place, viewZoomStep(v.place.scale, direction), x, y), v.picture.size(),
                          contentSize(v));
    redraw(v);
}

void toggleFullScreen(viewer& v)
{
    if (!setScreenFullScreen(!v.fullScreen))
        return;
    v.fullScreen = !v.fullScreen;
    // Full screen shows the picture whole at first, as the window does.
    if (v.fullScreen)
        v.fitting = true;
}

void changeSpeed(viewer& v, int direction)
{
    v.timing.speed = std::clamp(direction > 0 ? v.timing.speed * 2 : v.timing.speed / 2, 1.0 / 16, 16.0);
    v.picture.retime(v.timing);
    showStatus(v);
}

// True when the key was one of the viewer's.
bool answerKey(viewer& v, WPARAM key)
{
    switch (key) {
    case VK_ESCAPE:
    case 'Q': // with Ctrl too
        DestroyWindow(v.window);
        return true;
    case 'N':
    case keyPageDown:
        moveToFile(v, 1);
        return true;
    case 'P':
    case keyPageUp:
        moveToFile(v, -1);
        return true;
    case VK_SPACE:
        togglePause(v);
        return true;
    case VK_LEFT:
        stepFrame(v, -1);
        return true;
    case keyRight:
        stepFrame(v, 1);
        return true;
    case keyPlus:
    case keyPadPlus:
        zoomStep(v, 1);
        return true;
    case keyMinus:
    case keyPadMinus:
        zoomStep(v, -1);
        return true;
    case '0':
        fitAgain(v);
        return true;
    case keyHome:
        goToEnd(v, false);
        return true;
    case keyEnd:
        goToEnd(v, true);
        return true;
    case 'F':
    case keyF11:
        toggleFullScreen(v);
        return true;
    case 'B':
        v.look.background = viewBackground((int(v.look.background) + 1) % viewBackgroundCount);
        redraw(v);
        return true;
    case 'S':
        v.look.smooth = !v.look.smooth;
        redraw(v);
        return true;
    case keyOpenBracket:
        changeSpeed(v, -1);
        return true;
    case keyCloseBracket:
        changeSpeed(v, 1);
        return true;
    }
    return false;
}

void answerMouse(viewer& v, UINT message, WPARAM buttons, int32_t x, int32_t y)
{
    if (message == WM_LBUTTONDOWN) {
        v.pressed = true;
        v.dragged = false;
        v.pressX = x;
        v.pressY = y;
        v.pressPlace = v.place;
    } else if (message == WM_MOUSEMOVE && v.pressed && (buttons & 1)) {
        if (std::abs(x - v.pressX) + std::abs(y - v.pressY) >= dragThreshold)
            v.dragged = true;
        if (v.dragged) {
            viewPlace moved = v.pressPlace;
            moved.left += x - v.pressX;
            moved.top += y - v.pressY;
            v.place = viewClamped(moved, v.picture.size(), contentSize(v));
            paintWindow(v);
        }
    } else if (message == WM_LBUTTONUP && v.pressed) {
        v.pressed = false;
        if (!v.dragged)
            togglePause(v);
    }
}

LRESULT playWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
        if (active && answerKey(*active, wParam))
            return 0;
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
        if (active)
            answerMouse(*active, message, wParam, int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)));
        return 0;
    case WM_MOUSEWHEEL:
        if (active) {
            POINT at{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
            ScreenToClient(window, &at);
            int16_t turn = int16_t(HIWORD(wParam));
            if (turn != 0)
                wheelZoom(*active, turn > 0 ? 1 : -1, at.x, at.y);
        }
        return 0;
    case WM_SETTINGCHANGE:
        if (active)
            screenChanged(*active);
        return 0;
    case WM_PAINT: {
        // Posted by the animation thread at every new frame, and sent when
        // part of the window must be drawn again: all of it is drawn anew.
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        if (active)
            redraw(*active);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// ---- The command line --------------------------------------------------------

// The files a word names: a folder stands for the GIFs in it (by their
// ".gif" ending in any case), in name order; anything else for itself.
void addFilesNamedBy(const std::string& word, std::vector<std::string>& files)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::is_directory(word, error)) {
        files.push_back(word);
        return;
    }
    std::vector<std::string> gifs;
    for (const fs::directory_entry& entry : fs::directory_iterator(word, error)) {
        std::string ending = entry.path().extension().string();
        std::transform(ending.begin(), ending.end(), ending.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        // Regular files only: a fifo or device named like a GIF is never
        // opened, so nothing in a folder can make the viewer wait.
        if (ending == ".gif" && entry.is_regular_file(error))
            gifs.push_back(entry.path().string());
    }
    std::sort(gifs.begin(), gifs.end());
    if (gifs.empty())
        std::fprintf(stderr, "gifframes play: %s: no GIF files in this folder\n", word.c_str());
    files.insert(files.end(), gifs.begin(), gifs.end());
}

// The viewer places the pictures itself: it takes no --at. A --zoom given
// is the scale it starts at; without one the picture fits.
bool parsePlayArguments(int argc, char** argv, viewer& v)
{
    displayPlacement placement;
    placement.zoom = 0;
    commandLine line("play", playUsage);
    addPlacementOptions(line, placement, false);
    declareLimitOptions(line);
    line.option("--speed", "a speed from 1/16 to 16 (2 plays twice as fast)", [&v](const std::string& value) {
        char* end = nullptr;
        double speed = std::strtod(value.c_str(), &end);
        if (value.empty() || *end != 0 || !(speed >= 1.0 / 16 && speed <= 16))
            return false;
        v.timing.speed = speed;
        return true;
    });
    line.option("--min-delay", "milliseconds from 0 to 60000", [&v](const std::string& value) {
        return parseWholeIn(value, uint32_t(0), uint32_t(60000), v.timing.minimumDelayMs);
    });
    line.positionals({"FILE|FOLDER"}, true);
    if (!line.parse(argc, argv))
        return false;
    for (const std::string& word : line.words())
        addFilesNamedBy(word, v.files);
    v.fitting = placement.zoom == 0;
    v.place.scale = std::max(placement.zoom, 1);
    v.rules = placement.rules;
    return !v.files.empty();
}

} // namespace

int runPlay(int argc, char** argv)
{
    viewer v;
    if (!parsePlayArguments(argc, argv, v))
        return usageStatus;
    // One file that cannot be read or is no GIF: refused before any window
    // opens. In a list it is shown with its error in turn.
    if (v.files.size() == 1) {
        std::vector<uint8_t> stream;
        std::string problem;
        if (readShownFile(v, v.files[0], stream, problem))
            problem = headerProblem(stream.data(), stream.size(), v.rules);
        if (!problem.empty()) {
            reportProblem(v.files[0], problem);
            return 1;
        }
    }

    // A viewer on an invisible screen would only wait forever: the desktop or nothing.
    if (!startScreen("sdl")) {
        reportProblem("play", "no desktop display to open a window on (run it under xvfb-run "
                              "for a virtual one)");
        return 1;
    }
    allowScreenResizing(true);
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = playWindowProc;
    windowClass.lpszClassName = playClassName;
    if (RegisterClassW(&windowClass))
        v.window = CreateWindowExW(0, playClassName, u"gifframes play", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    if (!v.window) {
        stopScreen();
        reportProblem("play", "the window could not be created");
        return 1;
    }
    v.dc = GetDC(v.window);
    active = &v;
    showCurrent(v, 0);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    active = nullptr;
    v.picture.close();
    freeMemorySurface(v.canvasBitmap, v.canvasDc, v.canvasSaved);
    ReleaseDC(v.window, v.dc);
    stopScreen();
    return v.status;
}
