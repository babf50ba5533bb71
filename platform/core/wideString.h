// The platform's wide (UTF-16) string and its conversions from and to the
// narrow text the programs hold (fixed paths, decimal numbers, host paths).
#pragma once

#include <string>
#include <string_view>

#include "platform/core/winTypes.h"

typedef std::u16string wideString;

// UTF-8 (ASCII included) to UTF-16; malformed bytes become U+FFFD.
wideString widen(std::string_view narrow);
// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string narrow(std::u16string_view wide);
// Length of a zero-terminated wide string.
size_t wideLength(LPCWSTR text);
