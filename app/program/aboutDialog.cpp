// The About dialog's procedure: full-screen with a Done button through the
// shell, re-laid from the portrait or the landscape template each time it is
// sized, ended by OK, Done or a close request.
#include "app/program/dialogLayout.h"
#include "app/program/pellandorShell.h"

BOOL aboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: {
        SHINITDLGINFO info{};
        info.dwMask = SHIDIM_FLAGS;
        info.hDlg = dialog;
        info.dwFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN | SHIDIF_EMPTYMENU;
        SHInitDialog(&info);
        return TRUE;
    }
    case WM_SIZE: {
        // A square screen counts as landscape.
        int width = GetSystemMetrics(SM_CXSCREEN);
        int height = GetSystemMetrics(SM_CYSCREEN);
        layoutDialogFromTemplate(appInstance, dialog, width >= height ? IDD_ABOUT_WIDE : IDD_ABOUT);
        return FALSE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            EndDialog(dialog, 1);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        EndDialog(dialog, WM_CLOSE);
        return TRUE;
    default:
        return FALSE;
    }
}
