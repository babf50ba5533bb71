// Whole-file reading by a wide path, with the handheld's file calls.
// A path that begins with a backslash is a device path: it names a file
// under the data root (see devicePath.h); any other path is a host path.
#pragma once

#include "platform/core/kernelHandles.h"
#include "platform/core/winTypes.h"

#define GENERIC_READ 0x80000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define OPEN_EXISTING 3u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_BEGIN 0u
#define INVALID_FILE_SIZE 0xFFFFFFFFu
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu

struct SECURITY_ATTRIBUTES;

// Opens an existing regular file for reading; INVALID_HANDLE_VALUE otherwise
// (missing, a directory, unreadable, or another access than GENERIC_READ).
HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD shareMode, SECURITY_ATTRIBUTES* security, DWORD creation,
                   DWORD flags, HANDLE templateFile);
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);
// Files of 4 GiB or more report INVALID_FILE_SIZE: the component reads in one piece.
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, DWORD* bytesRead, void* overlapped);
