// Hand-built inputs for the window tests: standard dialog templates written
// byte by byte, and a small .res module with the menu bar, menu, strings,
// accelerators, icon and bitmap resources the shell calls read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/resources/resImageBuilder.h"

namespace windowFixtures {

using resImage::bytes;

// A menu, class or title field: an ordinal, or a string ("" for an empty one).
struct field {
    bool ordinal = false;
    uint16_t value = 0;
    std::u16string text;
    static field number(uint16_t v) { return field{true, v, {}}; }
    static field name(std::u16string t) { return field{false, 0, std::move(t)}; }
};

struct item {
    uint32_t style = WS_CHILD | WS_VISIBLE;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 10, cy = 10;
    uint16_t id = 0;
    field windowClass = field::number(dialogClassStatic);
    field title;
    // The creation data, count word first: 0 alone, or n bytes in all.
    std::vector<uint8_t> creation;
};

struct header {
    uint32_t style = WS_POPUP | WS_CAPTION | DS_SETFONT;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 100, cy = 80;
    field menu;
    field windowClass;
    field title = field::name(u"Test dialog");
    uint16_t points = 8;
    std::u16string typeface = u"MS Shell Dlg";
};

bytes dialogTemplate(const header& head, const std::vector<item>& items);

// Creation data of n bytes in all (count word included), filled with n.
std::vector<uint8_t> creationData(uint16_t n);

// Resource ids of the module below.
constexpr uint16_t menuBarId = 102;
constexpr uint16_t acceleratorsId = 2;
constexpr uint16_t iconId = 101;
constexpr uint16_t otherIconId = 107;
constexpr uint16_t bitmapId = 120;
constexpr uint16_t commandOk = 40000;
constexpr uint16_t commandHelp = 40001;
constexpr uint16_t commandAbout = 40002;
constexpr uint32_t iconColor = 0xFFCC2200;  // 0xAARRGGBB
constexpr uint32_t bitmapColor = 0x0000AA55; // 0x00RRGGBB

// Strings 103 "OK" and 104 "HELP", menu 102 (popup "Help" with "About"),
// menu bar 102 with "OK" (40000) and "HELP" (40001, drops popup 0),
// accelerators 2 (Ctrl+A: 40002, Ctrl+Q: 40000), icons 101 and 107, bitmap 120.
const bytes& shellModuleImage();
HINSTANCE shellModule();

} // namespace windowFixtures
