// Runs every resource loader over what a module may hold, for tests and
// fuzzers that judge only memory safety on damaged images: ids and names are
// those of the program's own resources.
#pragma once

#include "platform/resources/resources.h"

// Runs every loader over what a module holds; only memory safety is judged.
inline void exerciseEveryLoader(HINSTANCE instance)
{
    WCHAR text[8];
    for (UINT id : {0u, 1u, 2u, 15u, 16u, 100u, 103u, 104u, 111u, 112u})
        LoadStringW(instance, id, text, 8);
    for (int name = 0; name < 8; ++name) {
        if (HACCEL table = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(name))) {
            ACCEL entries[4];
            CopyAcceleratorTableW(table, entries, 4);
            DestroyAcceleratorTable(table);
        }
    }
    // One wish per image of the program's icon, so that each is decoded.
    const int wishes[][2] = {{32, 4}, {16, 4}, {48, 8}, {32, 8}, {16, 8}, {48, 32}, {32, 32}, {16, 32}};
    for (const auto& wish : wishes) {
        HICON icon = loadIconImage(instance, MAKEINTRESOURCEW(101), wish[0], wish[1]);
        iconImage image;
        if (getIconImage(icon, &image)) {
            volatile uint32_t sum = 0;
            for (int i = 0; i < image.width * image.height; ++i)
                sum = sum + image.pixels[i];
        }
        DestroyIcon(icon);
    }
    decodedBitmap bitmap;
    decodeBitmapResource(instance, MAKEINTRESOURCEW(1), &bitmap);
    menuResource menu;
    loadMenuResource(instance, MAKEINTRESOURCEW(102), &menu);
    menuBarResource bar;
    loadMenuBarResource(instance, MAKEINTRESOURCEW(102), &bar);
    for (int dialog : {105, 106}) {
        HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(dialog), RT_DIALOG);
        const uint8_t* data = static_cast<const uint8_t*>(LockResource(LoadResource(instance, found)));
        volatile uint8_t sum = 0;
        for (DWORD i = 0; data && i < SizeofResource(instance, found); ++i)
            sum = sum + data[i];
    }
}
