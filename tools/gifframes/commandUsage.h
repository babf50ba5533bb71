// The usage line of each gifframes command (after "gifframes "): one text
// for `gifframes help`, the usage errors and the viewer alike.
#pragma once

inline constexpr const char* infoUsage = "info FILE [--rules R] | info FILE... --lines [--rules R]";
inline constexpr const char* indicesUsage = "indices FILE DIR [--rules R]";
inline constexpr const char* benchUsage = "bench FILE... [--repeat N] [--json] [--load] [--rules R]";
inline constexpr const char* renderUsage =
    "render FILE DIR|- [--zoom Z] [--at X,Y] [--backdrop RRGGBB] [--rules R] [--max-frames N]\n"
    "       [--sheet FILE.png [--thumb WxH]] [--threads N] [--png-level N] [--png-rgba]\n"
    "       [--stream-format pam|png]";
inline constexpr const char* animateUsage = "animate FILE --ticks N [--zoom Z] [--at X,Y] [--rules R]";
inline constexpr const char* playUsage = "play FILE|FOLDER... [--zoom Z] [--rules R]";
