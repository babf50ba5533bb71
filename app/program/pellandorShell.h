// The host program's shell: start-up as a single instance, the main window
// with its menu bar, commands and background pattern, the private message
// that loads the two demo animations, shutdown, and the About dialog. The
// shell's process-wide state is kept in the globals below.
#pragma once

#include "app/resources/resource.h"
#include "display/gifDisplayer.h"
#include "platform/platform.h"

// The private message that loads and starts the demo animations. The
// commands, string, icon, menu bar, accelerator and dialog ids come from the
// resource script's header.
constexpr UINT WM_LOAD_GIFS = 10401;

// Fixed values of the demo.
constexpr int shellTextBuffer = 100;
constexpr COLORREF patternColor = RGB(70, 125, 200);

extern HINSTANCE appInstance;
extern HWND mainWindow;
extern HWND menuBarWindow;
extern HDC mainWindowDC;
extern gifDisplayer* displayer1;
extern gifDisplayer* displayer2;
extern gifDisplayer* displayer3;
extern wideString gifPath1;
extern wideString gifPath2;
extern wideString gifPath3;
extern SHACTIVATEINFO shellActivateInfo;

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPWSTR commandLine, int showCommand);
bool initInstance(HINSTANCE instance, int showCommand);
ATOM registerMainWindowClass(HINSTANCE instance, LPCWSTR className);
LRESULT mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void releaseDisplayers();

// The About dialog's procedure.
BOOL aboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
