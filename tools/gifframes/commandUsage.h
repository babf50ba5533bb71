// The usage line of each gifframes command (after "gifframes "): one text
// for `gifframes help`, the usage errors and the viewer alike. A line that
// goes on is indented under the command's name.
#pragma once

inline constexpr const char* infoUsage = "info FILE [--rules classic|standard|gif89a]\n"
                                         "               | info FILE... --lines [--rules classic|standard|gif89a]";
inline constexpr const char* indicesUsage = "indices FILE DIR [--rules classic|standard|gif89a]";
inline constexpr const char* benchUsage =
    "bench FILE... [--repeat N] [--json] [--load] [--threads N] [--rules classic|standard|gif89a]";
inline constexpr const char* renderUsage =
    "render FILE DIR|- [--zoom Z] [--at X,Y] [--backdrop RRGGBB] [--rules classic|standard|gif89a]\n"
    "                 [--max-frames N] [--sheet FILE.png [--thumb WxH]] [--threads N] [--png-level N]\n"
    "                 [--png-rgba] [--stream-format pam|png]";
inline constexpr const char* animateUsage =
    "animate FILE --ticks N [--zoom Z] [--at X,Y] [--rules classic|standard|gif89a]";
inline constexpr const char* playUsage =
    "play FILE|FOLDER... [--zoom Z] [--rules classic|standard|gif89a] [--speed F] [--min-delay MS]";
