// gifframes play: a desktop GIF viewer. The files are shown one at a time,
// each by a gifDisplayer on the one window of a screen sized to the
// animation at its zoom (within the desktop), over a checkerboard that shows
// where the animation is transparent; the shared animation thread animates
// it. The title strip is the status line: file, frame, delay, play, and a
// file's error when it did not load.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "display/gifDisplayer.h"
#include "platform/platform.h"
#include "platform/window/screen/screen.h"
#include "tools/gifframes/commandUsage.h"
#include "tools/gifframes/commands.h"
#include "tools/gifframes/displayCommands.h"
#include "tools/gifframes/gifSummary.h"
#include "tools/gifframes/inputFile.h"
#include "tools/gifframes/limitOptions.h"

namespace {

// The content area is never smaller than this, so the status line has room.
constexpr int32_t smallestContentWidth = 640;
constexpr int32_t smallestContentHeight = 160;
// Checkerboard squares, in screen pixels. The animation is placed at a
// multiple of two squares, so the checkerboard its frames were composited
// over (snapshotted at the window's corner) lines up with the one around it.
constexpr int32_t checkerSquare = 8;
constexpr COLORREF checkerLight = RGB(204, 204, 204);
constexpr COLORREF checkerDark = RGB(153, 153, 153);
const WCHAR playClassName[] = u"GIFFRAMESPLAY";

// Virtual keys the viewer answers that the window system does not name.
constexpr WPARAM keyPageUp = 0x21, keyPageDown = 0x22, keyHome = 0x24, keyRight = 0x27;
constexpr WPARAM keyPadPlus = 0x6B, keyPadMinus = 0x6D, keyPlus = 0xBB, keyMinus = 0xBD;

struct viewer {
    std::vector<std::string> files;
    size_t current = 0;
    int32_t zoom = 1;
    gifRules rules = gifRules::standard;
    bool paused = false;
    HWND window = nullptr;
    HDC dc = nullptr;
    gifDisplayer* shown = nullptr; // null while the current file failed
    std::string problem;           // why the current file is not shown
    int32_t plays = 1;             // the play under way, counting from 1
    int32_t lastFrame = 0;         // the frame the status line last saw
    int status = 0;                // 1 once a file failed
    // "-" among the files: standard input, read once.
    bool standardInputRead = false;
    std::vector<uint8_t> standardInput;
    std::string standardInputProblem;
};

viewer* active = nullptr; // the one viewer of the process, for its window procedure

// ---- Messages the component raises while a file loads --------------------

std::string raisedMessage;

int recordMessage(HWND, LPCWSTR text, LPCWSTR caption, UINT)
{
    if (raisedMessage.empty())
        raisedMessage = narrow(caption ? caption : u"") + ": " + narrow(text ? text : u"");
    return IDOK;
}

// ---- The animation thread's lock ------------------------------------------

// Runs `step` with animationMutex held, when there is one yet (before the
// first startAnimation no animation thread runs to race with).
template <typename Step>
void withAnimationLock(Step step)
{
    HANDLE mutex = animationMutex;
    if (mutex)
        WaitForSingleObject(mutex, INFINITE);
    step();
    if (mutex)
        ReleaseMutex(mutex);
}

void stopAnimating(gifDisplayer& displayer)
{
    withAnimationLock([&] {
        if (displayer.slotIndex >= 0 && displayer.slotIndex < gifAnimationSlots)
            animationSlots[displayer.slotIndex] = nullptr;
    });
}

// Registers the displayer again, going on from `frame` with its full delay,
// which counts from now: the frame is drawn now.
void animateFrom(gifDisplayer& displayer, int32_t frame)
{
    displayer.startAnimation();
    withAnimationLock([&] {
        displayer.goToFrame(frame);
        displayer.frameStartTick = GetTickCount();
        displayer.copyShownFrame();
    });
}

// Draws `frame` now and keeps it up: the clock of the frame starts again,
// so the tick draws without moving on.
void drawFrame(gifDisplayer& displayer, int32_t frame)
{
    withAnimationLock([&] {
        displayer.goToFrame(frame);
        displayer.frameStartTick = GetTickCount();
        displayer.drawTick();
    });
}

// ---- Sizes ------------------------------------------------------------------

struct pictureSize {
    int32_t width = 0, height = 0; // GIF pixels
};

// The size of the canvas `rules` show the stream on (see canvasSizeOf); 0 x 0 when it has none to tell.
pictureSize logicalScreenOf(const std::vector<uint8_t>& stream, gifRules rules)
{
    const screenSize screen = canvasSizeOf(stream, rules);
    return {int32_t(screen.width), int32_t(screen.height)};
}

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

struct contentSize {
    int32_t width = smallestContentWidth, height = smallestContentHeight;
};

contentSize contentFor(pictureSize picture, int32_t zoom)
{
    return {std::max(int32_t(int64_t(picture.width) * zoom), smallestContentWidth),
            std::max(int32_t(int64_t(picture.height) * zoom), smallestContentHeight)};
}

// The largest zoom at which the picture and the status line fit the desktop;
// 1 when even that does not (the desktop window then shows it scaled down).
int32_t fittingZoom(pictureSize picture)
{
    int32_t roomWidth = 0, roomHeight = 0;
    if (!screenDesktopArea(&roomWidth, &roomHeight))
        return 1;
    for (int32_t zoom = largestZoom; zoom > 1; --zoom) {
        contentSize content = contentFor(picture, zoom);
        if (content.width <= roomWidth && content.height + screenTitleStripHeight <= roomHeight)
            return zoom;
    }
    return 1;
}

int32_t alignedToCheckers(int32_t offset) { return offset / (2 * checkerSquare) * (2 * checkerSquare); }

// ---- The status line ---------------------------------------------------------

std::string fileName(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string statusLine(viewer& v)
{
    std::string line = fileName(v.files[v.current]);
    if (v.files.size() > 1)
        line += " [" + std::to_string(v.current + 1) + "/" + std::to_string(v.files.size()) + "]";
    if (!v.shown)
        return line + ": " + v.problem;
    int32_t frame = 0, frames = 0;
    uint32_t delay = 0;
    withAnimationLock([&] {
        frame = v.shown->currentFrame;
        frames = v.shown->frameCount;
        delay = v.shown->delayOfFrame(frame);
    });
    // The animation thread moves on by itself: a frame before the last one
    // seen means it went round.
    if (!v.paused && frame < v.lastFrame)
        ++v.plays;
    v.lastFrame = frame;
    line += " | frame " + std::to_string(frame + 1) + " of " + std::to_string(frames) + " | " +
            std::to_string(delay) + " ms | play " + std::to_string(v.plays) + " | " + std::to_string(v.zoom) + "x";
    if (v.paused)
        line += " | paused";
    return line;
}

void showStatus(viewer& v) { SetWindowTextW(v.window, widen(statusLine(v)).c_str()); }

// ---- Showing a file --------------------------------------------------------

void paintCheckerboard(HDC dc, const RECT& area)
{
    HBRUSH light = CreateSolidBrush(checkerLight);
    HBRUSH dark = CreateSolidBrush(checkerDark);
    FillRect(dc, &area, light);
    for (int32_t top = area.top / checkerSquare * checkerSquare; top < area.bottom; top += checkerSquare)
        for (int32_t left = area.left / checkerSquare * checkerSquare; left < area.right; left += checkerSquare) {
            if ((top / checkerSquare + left / checkerSquare) % 2 == 0)
                continue;
            RECT square = {std::max<LONG>(left, area.left), std::max<LONG>(top, area.top),
                           std::min<LONG>(left + checkerSquare, area.right),
                           std::min<LONG>(top + checkerSquare, area.bottom)};
            FillRect(dc, &square, dark);
        }
    DeleteObject(light);
    DeleteObject(dark);
}

void releaseShown(viewer& v)
{
    if (!v.shown)
        return;
    v.shown->releaseResources();
    delete v.shown;
    v.shown = nullptr;
}

// The screen and the window take the content's size, painted as checkerboard.
void fitWindowTo(viewer& v, contentSize content)
{
    resizeScreen(content.width, content.height + screenTitleStripHeight);
    MoveWindow(v.window, 0, screenTitleStripHeight, content.width, content.height, TRUE);
    InvalidateRect(v.window, nullptr, TRUE);
    UpdateWindow(v.window);
}

// Shows the current file from `frame` at the viewer's zoom (0: the zoom that
// fits the desktop), or its error in the status line.
void showCurrent(viewer& v, int32_t frame, bool fitZoom)
{
    releaseShown(v);
    const std::string& path = v.files[v.current];
    std::vector<uint8_t> stream;
    std::string readProblem;
    const bool read = readShownFile(v, path, stream, readProblem);
    pictureSize picture = logicalScreenOf(stream, v.rules);
    if (fitZoom)
        v.zoom = fittingZoom(picture);
    fitWindowTo(v, contentFor(picture, v.zoom));

    messageBoxHandler previous = setMessageBoxHandler(recordMessage);
    raisedMessage.clear();
    auto* displayer = new gifDisplayer(initialDecodeCapacity);
    displayer->rules = v.rules;
    displayer->limits = commandLimits();
    // Loaded at the window's corner, over the checkerboard, then moved to
    // the middle at a whole number of checker pairs.
    // A load that leaves no frame (a canvas past its limit) failed too.
    if (read &&
        displayer->loadStream(stream.data(), uint32_t(stream.size()), v.dc, 1, v.window, v.zoom, 0, 0) == 1 &&
        displayer->frameCount > 0) {
        contentSize content = contentFor(picture, v.zoom);
        displayer->originX = alignedToCheckers((content.width - picture.width * v.zoom) / 2);
        displayer->originY = alignedToCheckers((content.height - picture.height * v.zoom) / 2);
        v.shown = displayer;
    } else {
        displayer->releaseResources();
        delete displayer;
        loadedGif probe;
        v.problem = !read ? readProblem : (loadGifStream(path, stream, v.rules, probe), whyNotLoaded(probe));
        reportProblem(path, v.problem);
        v.status = 1;
    }
    setMessageBoxHandler(previous);

    v.lastFrame = 0;
    if (v.shown) {
        frame = std::clamp(frame, 0, std::max(v.shown->frameCount - 1, 0));
        if (v.paused)
            drawFrame(*v.shown, frame);
        else
            animateFrom(*v.shown, frame);
        v.lastFrame = frame;
    }
    showStatus(v);
}

int32_t currentFrameOf(viewer& v)
{
    int32_t frame = 0;
    if (v.shown)
        withAnimationLock([&] { frame = v.shown->currentFrame; });
    return frame;
}

// ---- Keys ----------------------------------------------------------------

void moveToFile(viewer& v, int32_t step)
{
    const size_t count = v.files.size();
    v.current = step > 0 ? (v.current + 1) % count : (v.current + count - 1) % count;
    v.plays = 1;
    showCurrent(v, 0, false);
}

void stepFrame(viewer& v, int32_t step)
{
    if (!v.shown || v.shown->frameCount <= 0)
        return;
    if (!v.paused) {
        v.paused = true;
        stopAnimating(*v.shown);
    }
    int32_t frames = v.shown->frameCount;
    drawFrame(*v.shown, (currentFrameOf(v) + step + frames) % frames);
    showStatus(v);
}

void togglePause(viewer& v)
{
    v.paused = !v.paused;
    if (v.shown) {
        if (v.paused)
            stopAnimating(*v.shown);
        else
            animateFrom(*v.shown, currentFrameOf(v));
    }
    showStatus(v);
}

void zoomTo(viewer& v, int32_t zoom)
{
    zoom = std::clamp(zoom, 1, largestZoom);
    if (zoom == v.zoom)
        return;
    v.zoom = zoom;
    showCurrent(v, currentFrameOf(v), false);
}

void firstFrame(viewer& v)
{
    v.plays = 1;
    if (!v.shown)
        return;
    if (v.paused)
        drawFrame(*v.shown, 0);
    else
        animateFrom(*v.shown, 0);
    v.lastFrame = 0;
    showStatus(v);
}

// True when the key was one of the viewer's.
bool answerKey(viewer& v, WPARAM key)
{
    switch (key) {
    case VK_ESCAPE:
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
        zoomTo(v, v.zoom + 1);
        return true;
    case keyMinus:
    case keyPadMinus:
        zoomTo(v, v.zoom - 1);
        return true;
    case '0':
        showCurrent(v, currentFrameOf(v), true);
        return true;
    case keyHome:
        firstFrame(v);
        return true;
    }
    return false;
}

LRESULT playWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
        if (active && answerKey(*active, wParam))
            return 0;
        break;
    case WM_PAINT: {
        // Posted by the animation thread at every new frame, and sent when
        // part of the window must be drawn again: the checkerboard there,
        // the current frame over it, and the status line brought up to date.
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        if (paint.rcPaint.right > paint.rcPaint.left && paint.rcPaint.bottom > paint.rcPaint.top)
            paintCheckerboard(dc, paint.rcPaint);
        EndPaint(window, &paint);
        if (active && active->shown) {
            if (active->paused)
                drawFrame(*active->shown, currentFrameOf(*active));
            showStatus(*active);
        }
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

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

// The viewer places the pictures itself: it takes no --at.
bool parsePlayArguments(int argc, char** argv, viewer& v)
{
    displayPlacement placement;
    commandLine line("play", playUsage);
    addPlacementOptions(line, placement, false);
    declareLimitOptions(line);
    line.positionals({"FILE|FOLDER"}, true);
    if (!line.parse(argc, argv))
        return false;
    for (const std::string& word : line.words())
        addFilesNamedBy(word, v.files);
    v.zoom = placement.zoom;
    v.rules = placement.rules;
    return !v.files.empty();
}

} // namespace

int runPlay(int argc, char** argv)
{
    viewer v;
    if (!parsePlayArguments(argc, argv, v))
        return usageStatus;

    // A viewer on an invisible screen would only wait forever: the desktop or nothing.
    if (!startScreen("sdl")) {
        reportProblem("play", "no desktop display to open a window on (run it under xvfb-run "
                              "for a virtual one)");
        return 1;
    }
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
    showCurrent(v, 0, false);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    active = nullptr;
    releaseShown(v);
    ReleaseDC(v.window, v.dc);
    stopScreen();
    return v.status;
}
