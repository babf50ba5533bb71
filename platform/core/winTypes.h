// The platform's basic types, handle kinds and shared constants, under the
// names the handheld's system gives them. Handles are opaque pointers to
// incomplete types: the layer behind them decides what a value means and
// checks it on every call.
#pragma once

#include <cstdint>

typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef int32_t LONG;
typedef int32_t INT;
typedef uint16_t ATOM;
typedef uint32_t COLORREF;
typedef char16_t WCHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;

#define PELLANDOR_DECLARE_HANDLE(name)                                                                            \
    struct name##__;                                                                                              \
    typedef struct name##__* name

typedef void* HANDLE;
PELLANDOR_DECLARE_HANDLE(HWND);
PELLANDOR_DECLARE_HANDLE(HDC);
PELLANDOR_DECLARE_HANDLE(HGDIOBJ);
PELLANDOR_DECLARE_HANDLE(HBITMAP);
PELLANDOR_DECLARE_HANDLE(HBRUSH);
PELLANDOR_DECLARE_HANDLE(HINSTANCE);
PELLANDOR_DECLARE_HANDLE(HICON);
PELLANDOR_DECLARE_HANDLE(HCURSOR);
PELLANDOR_DECLARE_HANDLE(HMENU);
PELLANDOR_DECLARE_HANDLE(HACCEL);
PELLANDOR_DECLARE_HANDLE(HRSRC);
PELLANDOR_DECLARE_HANDLE(HDWP);
typedef HANDLE HGLOBAL;

#define TRUE 1
#define FALSE 0
#define INFINITE 0xFFFFFFFFu

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct POINT {
    LONG x;
    LONG y;
};

// Colour values: red in the low byte, then green, then blue.
constexpr COLORREF RGB(BYTE red, BYTE green, BYTE blue)
{
    return COLORREF(red) | (COLORREF(green) << 8) | (COLORREF(blue) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return BYTE(c); }
constexpr BYTE GetGValue(COLORREF c) { return BYTE(c >> 8); }
constexpr BYTE GetBValue(COLORREF c) { return BYTE(c >> 16); }

constexpr WORD LOWORD(uintptr_t v) { return WORD(v & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t v) { return WORD((v >> 16) & 0xFFFF); }
