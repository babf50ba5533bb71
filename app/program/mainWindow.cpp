// The main window's procedure: the menu bar made at creation, activation and
// setting changes handed to the shell, the background pattern, the commands,
// and the private message that loads and starts the two demo animations.
#include "app/program/pellandorShell.h"

namespace {

// Three 50-pixel squares down the diagonal from the client's top-left corner.
constexpr RECT patternSquares[] = {
    {0, 0, 50, 50},
    {50, 50, 100, 100},
    {100, 100, 150, 150},
};

// Runs inside CreateWindowExW, before the global mainWindow is assigned, so it works on the handle
// passed in. A null menuBarWindow records failure, and initInstance then skips shortening the
// window by the bar's height.
void createMenuBar(HWND window)
{
    SHMENUBARINFO menuBar{};
    menuBar.cbSize = SHMENUBARINFO_HANDHELD_SIZE;
    menuBar.hwndParent = window;
    menuBar.nToolBarId = IDR_MAIN_MENU;
    menuBar.hInstRes = appInstance;
    menuBarWindow = SHCreateMenuBar(&menuBar) ? menuBar.hwndMB : nullptr;
    // WM_ACTIVATE and WM_SETTINGCHANGE both hand the shell this one record, so it is cleared and
    // sized here, before either can use it.
    shellActivateInfo = SHACTIVATEINFO{};
    shellActivateInfo.cbSize = SHACTIVATEINFO_HANDHELD_SIZE;
}

void paintPattern(HWND window)
{
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    HBRUSH brush = CreateSolidBrush(patternColor);
    for (const RECT& square : patternSquares) {
        FillRect(dc, &square, brush);
    }
    // FillRect took the brush as an argument and it was never selected into the DC, so it can go
    // before EndPaint.
    DeleteObject(brush);
    EndPaint(window, &paint);
}

// Modal: returns only after aboutDialogProc calls EndDialog, whose result is dropped. The portrait
// template only creates the controls; WM_SIZE then lays them out for the screen's shape.
void openAboutDialog(HWND window)
{
    HRSRC found = FindResourceW(appInstance, MAKEINTRESOURCEW(IDD_ABOUT), RT_DIALOG);
    HGLOBAL loaded = LoadResource(appInstance, found);
    DialogBoxIndirectParamW(appInstance, static_cast<LPCDLGTEMPLATEW>(LockResource(loaded)), window,
                            aboutDialogProc, 0);
}

// Reached through a posted message, so it waits for the message loop, which WinMain enters only
// when initInstance has made all the displayers.
void loadGifs()
{
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    displayer1->load(gifPath1, mainWindowDC, 1, mainWindow, 1, 50, 100);
    displayer1->startAnimation();
    displayer3->load(gifPath3, mainWindowDC, 1, mainWindow, 2, 0, 0);
    displayer3->startAnimation();
    SetCursor(nullptr);
}

} // namespace

LRESULT mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        createMenuBar(window);
        return 0;
    case WM_DESTROY:
        DestroyWindow(menuBarWindow);
        PostQuitMessage(0);
        return 0;
    case WM_ACTIVATE:
        SHHandleWMActivate(window, wParam, lParam, &shellActivateInfo, 0);
        return 0;
    case WM_PAINT:
        paintPattern(window);
        return 0;
    case WM_SETTINGCHANGE:
        SHHandleWMSettingChange(window, wParam, lParam, &shellActivateInfo);
        return 0;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case CMD_CLOSE:
            // No case here handles WM_CLOSE, so DefWindowProcW destroys the window, which brings
            // WM_DESTROY and ends the loop with exit code 0.
            SendMessageW(window, WM_CLOSE, 0, 0);
            return 0;
        case CMD_ABOUT:
            openAboutDialog(window);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
        }
    case WM_LOAD_GIFS:
        loadGifs();
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}
