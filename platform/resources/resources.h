// The program's resources: a compiled .res image registered as a module,
// looked up by type, name and language, and the loaders for strings,
// accelerators, icons, bitmaps, menus and the menu bar. Every read of the
// image is bounds-checked; a malformed image or entry makes the lookup fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/wideString.h"
#include "platform/core/winTypes.h"

// A resource name or type is either a string or an ordinal below 0x10000
// carried in the pointer itself.
#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(static_cast<WORD>(i))))
#define IS_INTRESOURCE(p) ((reinterpret_cast<uintptr_t>(p) >> 16) == 0)

#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_ACCELERATOR MAKEINTRESOURCEW(9)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCEW(12)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)

#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_ENGLISH_US 0x01
constexpr WORD MAKELANGID(WORD primary, WORD sub) { return WORD((sub << 10) | primary); }

// ---- Modules ---------------------------------------------------------------

// Indexes a .res image (which must stay alive and unchanged while the module
// is registered) and returns the instance handle that names it in every
// lookup; null when the image is malformed. Registration copies nothing.
HINSTANCE registerResourceModule(const unsigned char* res, size_t size);
// Forgets the module; its handle and every handle found through it go stale.
BOOL unregisterResourceModule(HINSTANCE instance);

// ---- Raw resources ---------------------------------------------------------

// Finds a resource by name and type. Where one name exists in several
// languages, neutral wins, then US English, then the first in the image.
// A string name "#123" means the ordinal 123; string names match without
// regard to ASCII case.
HRSRC FindResourceW(HINSTANCE instance, LPCWSTR name, LPCWSTR type);
// The same for one exact language.
HRSRC FindResourceExW(HINSTANCE instance, LPCWSTR type, LPCWSTR name, WORD language);
// The resource's bytes inside the registered image (read-only); null on a
// stale or foreign handle. LockResource returns the same pointer.
HGLOBAL LoadResource(HINSTANCE instance, HRSRC resource);
LPVOID LockResource(HGLOBAL loaded);
DWORD SizeofResource(HINSTANCE instance, HRSRC resource);

// ---- Strings ---------------------------------------------------------------

// Copies string `id` into `buffer` of `bufferMax` wide characters, truncated
// to bufferMax - 1 and always terminated; returns the characters copied, 0
// when the string is missing or empty (buffer then holds an empty string).
// With bufferMax 0, stores a read-only pointer to the unterminated string in
// *(LPCWSTR*)buffer and returns its length.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax);

// ---- Accelerators ----------------------------------------------------------

#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

struct ACCEL {
    BYTE fVirt; // F* flags; the resource's end-of-table mark (0x80) is dropped
    WORD key;   // virtual key with FVIRTKEY, else a character
    WORD cmd;   // the WM_COMMAND identifier
};
typedef ACCEL* LPACCEL;

HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name);
// Copies up to maxEntries entries in table order and returns how many were
// copied; with a null `entries`, returns the table's entry count.
int CopyAcceleratorTableW(HACCEL table, LPACCEL entries, int maxEntries);
BOOL DestroyAcceleratorTable(HACCEL table);

// ---- Icons -----------------------------------------------------------------

// Loads icon group `name` and decodes its image best suited to 32x32 at 32
// bits per pixel.
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
// The same for a wanted square size and colour depth: the images of that
// size, else of the smallest larger size, else of the largest; among them
// the one of that depth, else the nearest deeper, else the deepest. Each
// call gives a new icon, to be given back with DestroyIcon.
HICON loadIconImage(HINSTANCE instance, LPCWSTR name, int32_t size, int32_t bitsPerPixel);

// A decoded icon: pixels top row first, each 0xAARRGGBB where alpha 0 is
// transparent (from the AND mask, or the image's own alpha at 32 bits).
struct iconImage {
    int32_t width = 0;
    int32_t height = 0;
    const uint32_t* pixels = nullptr; // owned by the icon; valid until DestroyIcon
};
BOOL getIconImage(HICON icon, iconImage* image);
BOOL DestroyIcon(HICON icon);

// ---- Bitmaps ---------------------------------------------------------------

// A bitmap resource (a DIB without file header) decoded to 0x00RRGGBB pixels,
// top row first.
struct decodedBitmap {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
};
BOOL decodeBitmapResource(HINSTANCE instance, LPCWSTR name, decodedBitmap* bitmap);
// The bitmap resource as a software bitmap (DeleteObject frees it). Defined
// when the software GDI is built.
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);

// ---- Menus and the menu bar -------------------------------------------------

// Item flags as a menu resource stores them.
constexpr WORD menuResourceGrayed = 0x0001;
constexpr WORD menuResourceChecked = 0x0008;
constexpr WORD menuResourcePopup = 0x0010;
constexpr WORD menuResourceEnd = 0x0080;

struct menuResourceItem {
    WORD flags = 0;                      // menuResource* flags (the end mark included)
    WORD id = 0;                         // command of a plain item; 0 for a popup
    wideString text;                     // empty with id 0: a separator
    std::vector<menuResourceItem> items; // a popup's items
};
struct menuResource {
    std::vector<menuResourceItem> items; // the top level: popups and items
};
// Reads menu resource `name` (RT_MENU, the standard form).
BOOL loadMenuResource(HINSTANCE instance, LPCWSTR name, menuResource* menu);
BOOL parseMenuResource(const void* data, size_t size, menuResource* menu);

// The handheld's menu bar resource: raw data (RT_RCDATA) of 16-bit words,
// the menu id, the button count, then seven words per button.
struct menuBarButton {
    WORD image = 0; // 0xFFFE: no image
    WORD command = 0;
    WORD state = 0; // 4: enabled
    WORD style = 0; // 0x10 autosize, 0x08 drop-down
    WORD label = 0; // string id of the button's text
    WORD reserved = 0;
    WORD popupIndex = 0; // index of the popup in the menu, 0xFFFF: none
};
struct menuBarResource {
    WORD menuId = 0;
    std::vector<menuBarButton> buttons;
};
BOOL loadMenuBarResource(HINSTANCE instance, LPCWSTR name, menuBarResource* bar);
BOOL parseMenuBarResource(const void* data, size_t size, menuBarResource* bar);
