// Window, static-control and dialog style values and language ids that the
// resource script spells by name. Read only by the resource compiler's
// preprocessor; the program takes these from the platform headers.
#pragma once

#define LANG_ENGLISH 0x09
#define SUBLANG_ENGLISH_US 0x01

#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_CAPTION 0x00C00000L
#define WS_GROUP 0x00020000L

#define WS_EX_CAPTIONOKBTN 0x80000000L

#define DS_FIXEDSYS 0x0008L
#define DS_SETFONT 0x0040L

#define SS_ICON 0x0003L
#define SS_NOPREFIX 0x0080L
#define SS_REALSIZEIMAGE 0x0800L
