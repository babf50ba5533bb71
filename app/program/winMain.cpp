// Start-up and shutdown of the shell: the globals, the single-instance
// check, the main window's class and creation, the three displayers, the
// queued demo load, the message loop and the release at the end.
#include <new>

#include "app/program/pellandorShell.h"

HINSTANCE appInstance = nullptr;
HWND mainWindow = nullptr;
HWND menuBarWindow = nullptr;
HDC mainWindowDC = nullptr;
gifDisplayer* displayer1 = nullptr;
gifDisplayer* displayer2 = nullptr;
gifDisplayer* displayer3 = nullptr;
// Built from narrow literals before WinMain runs, in this order, and
// destroyed after it returns in the reverse one.
wideString gifPath1 = widen("\\Pellandor\\forGif.GIF");
wideString gifPath2 = widen("\\Pellandor\\forGif2.GIF");
wideString gifPath3 = widen("\\Pellandor\\forGif3.GIF");
SHACTIVATEINFO shellActivateInfo{};

ATOM registerMainWindowClass(HINSTANCE instance, LPCWSTR className)
{
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = mainWindowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_APP));
    windowClass.hCursor = nullptr;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = className;
    return RegisterClassW(&windowClass);
}

bool initInstance(HINSTANCE instance, int showCommand)
{
    appInstance = instance;
    SHInitExtraControls();

    WCHAR title[shellTextBuffer];
    WCHAR className[shellTextBuffer];
    LoadStringW(instance, IDS_APP_TITLE, title, shellTextBuffer);
    LoadStringW(instance, IDS_APP_CLASS, className, shellTextBuffer);

    // One instance only: raise the running one (the low bit also brings its
    // owned windows forward) and leave.
    HWND running = FindWindowW(className, title);
    if (running != nullptr) {
        SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(running) | 1));
        return false;
    }

    if (registerMainWindowClass(instance, className) == 0) {
        return false;
    }
    mainWindow = CreateWindowExW(0, className, title, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    if (mainWindow == nullptr) {
        return false;
    }

    // The menu bar was made during creation; the window ends where it begins.
    if (menuBarWindow != nullptr) {
        RECT window{};
        RECT menuBar{};
        GetWindowRect(mainWindow, &window);
        GetWindowRect(menuBarWindow, &menuBar);
        window.bottom -= menuBar.bottom - menuBar.top;
        MoveWindow(mainWindow, window.left, window.top, window.right - window.left, window.bottom - window.top,
                   FALSE);
    }

    mainWindowDC = GetDC(mainWindow);

    displayer1 = new (std::nothrow) gifDisplayer(initialDecodeCapacity);
    displayer2 = new (std::nothrow) gifDisplayer(initialDecodeCapacity);
    displayer3 = new (std::nothrow) gifDisplayer(initialDecodeCapacity);

    PostMessageW(mainWindow, WM_LOAD_GIFS, 0, 0);

    if (displayer1 == nullptr || displayer2 == nullptr || displayer3 == nullptr) {
        return false;
    }
    ShowWindow(mainWindow, showCommand);
    UpdateWindow(mainWindow);
    return true;
}

void releaseDisplayers()
{
    for (gifDisplayer** displayer : {&displayer1, &displayer2, &displayer3}) {
        if (*displayer != nullptr) {
            (*displayer)->releaseResources();
            delete *displayer;
            *displayer = nullptr;
        }
    }
}

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int showCommand)
{
    if (!initInstance(instance, showCommand)) {
        return 0;
    }
    HACCEL accelerators = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDR_ACCELERATORS));

    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0)) {
        if (!TranslateAcceleratorW(message.hwnd, accelerators, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    releaseDisplayers();
    return int(message.wParam);
}
