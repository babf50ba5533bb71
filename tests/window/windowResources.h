// Hand-built inputs for the window tests (their dialog templates come from
// tests/support/dialogTemplateBuilder.h): a small .res module with the menu bar, menu, strings,
// accelerators, icon and bitmap resources the shell calls read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/resources/resImageBuilder.h"
#include "tests/support/dialogTemplateBuilder.h"

namespace windowFixtures {

using resImage::bytes;

// Resource ids of the module below.
constexpr uint16_t menuBarId = 102;
constexpr uint16_t acceleratorsId = 2;
constexpr uint16_t iconId = 101;
constexpr uint16_t otherIconId = 107;
constexpr uint16_t bitmapId = 120;
constexpr uint16_t commandOk = 40000;
constexpr uint16_t commandHelp = 40001;
constexpr uint16_t commandAbout = 40002;
constexpr uint32_t iconColor = 0xFFCC2200;   // 0xAARRGGBB
constexpr uint32_t bitmapColor = 0x0000AA55; // 0x00RRGGBB

// Strings 103 "OK" and 104 "HELP", menu 102 (popup "Help" with "About"),
// menu bar 102 with "OK" (40000) and "HELP" (40001, drops popup 0),
// accelerators 2 (Ctrl+A: 40002, Ctrl+Q: 40000), icons 101 and 107, bitmap 120.
const bytes& shellModuleImage();
HINSTANCE shellModule();

} // namespace windowFixtures
