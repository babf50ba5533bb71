// Dialogs and their controls: modal dialogs built from a standard dialog
// template, the predefined static, button, list box and combo box classes,
// dialog units, and batches of deferred window moves.
#pragma once

#include "platform/core/winTypes.h"

typedef BOOL (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef intptr_t LONG_PTR;

// The standard (not extended) template: a header, its menu, class and title
// fields, the font when DS_SETFONT is set, then the items, each at a 4-byte
// boundary. Fields are packed on 2 bytes.
#pragma pack(push, 2)
struct DLGTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    WORD cdit;
    short x;
    short y;
    short cx;
    short cy;
};
struct DLGITEMTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    short x;
    short y;
    short cx;
    short cy;
    WORD id;
};
#pragma pack(pop)
typedef const DLGTEMPLATE* LPCDLGTEMPLATEW;

// Dialog styles.
#define DS_FIXEDSYS 0x0008u
#define DS_SETFONT 0x0040u
#define DS_MODALFRAME 0x0080u
#define DS_CENTER 0x0800u

// Predefined class ordinals in templates.
#define dialogClassButton 0x0080
#define dialogClassEdit 0x0081
#define dialogClassStatic 0x0082
#define dialogClassListBox 0x0083
#define dialogClassScrollBar 0x0084
#define dialogClassComboBox 0x0085

// Static controls.
#define SS_LEFT 0x0000u
#define SS_CENTER 0x0001u
#define SS_RIGHT 0x0002u
#define SS_ICON 0x0003u
#define SS_BITMAP 0x000Eu
#define SS_TYPEMASK 0x001Fu
#define SS_NOPREFIX 0x0080u
#define SS_CENTERIMAGE 0x0200u
#define SS_REALSIZEIMAGE 0x0800u
#define STM_SETIMAGE 0x0172
#define STM_GETIMAGE 0x0173
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1

// Buttons.
#define BS_PUSHBUTTON 0x0000u
#define BS_DEFPUSHBUTTON 0x0001u
#define BN_CLICKED 0

// List boxes.
#define LB_ADDSTRING 0x0180
#define LB_INSERTSTRING 0x0181
#define LB_DELETESTRING 0x0182
#define LB_RESETCONTENT 0x0184
#define LB_SETCURSEL 0x0186
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_ERR (-1)
#define LBN_SELCHANGE 1

// Combo boxes.
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_SETCURSEL 0x014E
#define CB_ERR (-1)
#define CBN_SELCHANGE 1

// Window words.
#define GWL_WNDPROC (-4)
#define GWL_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define DWL_MSGRESULT 0

// Runs a modal dialog: the owner is disabled, the dialog is created with its
// controls, gets WM_INITDIALOG (lParam = initParam), and a message loop runs
// until EndDialog; returns EndDialog's result, -1 when the template is bad.
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner, DLGPROC dialogProc,
                                LPARAM initParam);
BOOL EndDialog(HWND dialog, INT_PTR result);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int bufferLength);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
LONG GetWindowLongW(HWND window, int index);

// Dialog units to pixels of a dialog: x by the dialog font's horizontal base
// unit / 4, y by its vertical base unit / 8. FALSE for a window that is not
// a dialog.
BOOL MapDialogRect(HWND dialog, RECT* rect);

// Deferred moves: every queued move takes effect at EndDeferWindowPos. A
// DeferWindowPos that fails discards the batch and returns null; the
// handle it was given is dead from then on, and any later call on it does
// nothing (EndDeferWindowPos returns FALSE).
HDWP BeginDeferWindowPos(int windowCount);
HDWP DeferWindowPos(HDWP batch, HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL EndDeferWindowPos(HDWP batch);

// Icons on a device context (the icon's own size, alpha-blended).
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
