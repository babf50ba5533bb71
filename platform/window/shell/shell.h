// The Pocket PC shell calls: the menu bar made from the menu bar and menu
// resources, activation and setting-change handling, and the full-screen
// dialog set-up with its Done button and empty menu bar.
#pragma once

#include "platform/core/winTypes.h"

// The menu bar request. The handheld's layout is 36 bytes (cbSize = 36);
// SHCreateMenuBar also takes sizeof(SHMENUBARINFO).
struct SHMENUBARINFO {
    DWORD cbSize;
    HWND hwndParent;
    DWORD dwFlags;
    UINT nToolBarId;
    HINSTANCE hInstRes;
    int nBmpId;
    int cBmpImages;
    HWND hwndMB;
    COLORREF clrBk;
};
#define SHMENUBARINFO_HANDHELD_SIZE 36

#define SHCMBF_EMPTYBAR 0x0001u
#define SHCMBF_HIDDEN 0x0002u
#define SHCMBF_HIDESIPBUTTON 0x0004u
#define SHCMBF_COLORBK 0x0008u
#define SHCMBF_HMENU 0x0010u

// Menu bar resource values.
#define I_IMAGENONE (-2)
#define TBSTATE_ENABLED 0x04
#define TBSTYLE_DROPDOWN 0x08
#define TBSTYLE_AUTOSIZE 0x10

// The activation record: 12 bytes on the handheld.
struct SHACTIVATEINFO {
    DWORD cbSize;
    HWND hwndLastFocus;
    UINT fSipUp : 1;
    UINT fSipOnDeactivation : 1;
    UINT fActive : 1;
    UINT fReserved : 29;
};
#define SHACTIVATEINFO_HANDHELD_SIZE 12

struct SHINITDLGINFO {
    DWORD dwMask;
    HWND hDlg;
    DWORD dwFlags;
};
#define SHIDIM_FLAGS 0x0001u
#define SHIDIF_DONEBUTTON 0x0001u
#define SHIDIF_SIZEDLG 0x0002u
#define SHIDIF_SIZEDLGFULLSCREEN 0x0004u
#define SHIDIF_SIPDOWN 0x0008u
#define SHIDIF_FULLSCREENNOMENUBAR 0x0010u
#define SHIDIF_EMPTYMENU 0x0020u

// WM_SETTINGCHANGE's wParam when the screen turned (and the work area changed).
#define SETTINGCHANGE_RESET 0x3002
#define SPI_SETSIPINFO 224

BOOL SHInitExtraControls();
// Builds the menu bar of `info->hwndParent` from the menu bar resource
// nToolBarId (raw data, type 10) and the menu it names, in hInstRes, at the
// bottom of the screen; stores its window in hwndMB. Choosing a button or a
// popup item sends WM_COMMAND to the parent; a drop-down button drops its
// popup above itself.
BOOL SHCreateMenuBar(SHMENUBARINFO* info);
BOOL SHHandleWMActivate(HWND window, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info, DWORD flags);
// After the screen turned, fits a window that filled the work area (the
// screen below the title strip, above its menu bar) to the new one.
BOOL SHHandleWMSettingChange(HWND window, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info);
// SHIDIF_SIZEDLGFULLSCREEN: the dialog fills the screen below the title
// strip (above its menu bar) and follows rotations; SHIDIF_DONEBUTTON: the
// title strip shows an OK button that sends WM_COMMAND IDOK; SHIDIF_EMPTYMENU:
// an empty menu bar under the dialog.
BOOL SHInitDialog(SHINITDLGINFO* info);
