// Identifiers shared by the resource script and the program: strings, menu,
// menu bar, accelerators, icon, About dialog templates and their controls,
// and the commands the menu and the accelerators send. Plain #defines only:
// the resource compiler's preprocessor reads this file too.
#pragma once

// Accelerator table.
#define IDR_ACCELERATORS 2

// String table.
#define IDS_APP_TITLE 1
#define IDS_APP_CLASS 2
#define IDS_MENUBAR_OK 103
#define IDS_MENUBAR_HELP 104

// Icon, menu and menu bar (the menu and the menu bar share their id).
#define IDI_APP 101
#define IDR_MAIN_MENU 102

// About dialog: portrait and landscape templates and their controls.
#define IDD_ABOUT 105
#define IDD_ABOUT_WIDE 106
#define IDC_ABOUT_ICON 201
#define IDC_ABOUT_VERSION 202
#define IDC_ABOUT_NOTICE 203
#define IDC_STATIC -1

// Commands.
#define CMD_CLOSE 40000
#define CMD_HELP_MENU 40001
#define CMD_ABOUT 40002
