// The viewer's status line (see viewerStatus.h).
#include "tools/gifframes/viewerStatus.h"

#include <cstdio>
#include <vector>

namespace {

// The byte offsets at which the characters of UTF-8 `text` start.
std::vector<size_t> characterStarts(const std::string& text)
{
    // Bytes of the form 10xxxxxx continue a character and are skipped, so a two-byte letter such
    // as C3 A9 adds one start.
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    return starts;
}

std::string speedText(double speed)
{
    char text[32];
    // %g drops trailing zeros: 2.0 reads "speed 2" and 0.5 reads "speed 0.5".
    std::snprintf(text, sizeof text, "speed %g", speed);
    return text;
}

// Everything before the name, and the name's own part ("name [i/n]").
std::string leadingParts(const viewStatus& status)
{
    // With a problem to report there is no frame to describe, and the line is just the name and
    // the problem.
    if (!status.problem.empty())
        return "";
    std::string line = "frame " + std::to_string(status.frame + 1) + " of " + std::to_string(status.frames) +
                       " | " + std::to_string(status.delayMs) + " ms | " + std::to_string(status.percent) +
                       "% | play " + std::to_string(status.play);
    if (status.paused)
        line += " | paused";
    if (status.speed != 1)
        line += " | " + speedText(status.speed);
    if (status.warnings > 0)
        line +=
            " | damaged: " + std::to_string(status.warnings) + (status.warnings == 1 ? " warning" : " warnings");
    return line + " | ";
}

std::string lineWith(const viewStatus& status, const std::string& lead, const std::string& name)
{
    std::string line = lead + name;
    // The index counts from 0, so index 1 of 5 files shows as [2/5].
    if (status.files > 1)
        line += " [" + std::to_string(status.index + 1) + "/" + std::to_string(status.files) + "]";
    if (!status.problem.empty())
        line += ": " + status.problem;
    return line;
}

} // namespace

// Cuts only where characters start, so none is split. `keep` does not count the ellipsis, which
// makes the result one character longer.
std::string shortenedInTheMiddle(const std::string& text, size_t keep)
{
    std::vector<size_t> starts = characterStarts(text);
    if (starts.size() <= keep)
        return text;
    // An odd count favours the head: keeping 5 of "abcdefgh" gives 3 and 2, "abc…gh".
    const size_t head = (keep + 1) / 2, tail = keep - head;
    const size_t headEnd = head < starts.size() ? starts[head] : text.size();
    // Without a tail, starts[starts.size()] would lie past the end, so the text's end is used.
    const size_t tailStart = tail == 0 ? text.size() : starts[starts.size() - tail];
    return text.substr(0, headEnd) + "\u2026" + text.substr(tailStart);
}

std::string viewStatusLine(const viewStatus& status, int32_t room, const textWidth& width)
{
    const std::string lead = leadingParts(status);
    std::string line = lineWith(status, lead, status.name);
    if (width(line) <= room)
        return line;
    // The most characters of the name that fit, found by halving (each
    // try is a measurement of the whole line).
    size_t fits = 0, tooMany = characterStarts(status.name).size();
    // `tooMany` starts at the full length, already found too wide. For 10 characters the first try
    // keeps 5, the next 7 or 2, until the bounds are neighbours.
    while (tooMany - fits > 1) {
        size_t keep = (fits + tooMany) / 2;
        if (width(lineWith(status, lead, shortenedInTheMiddle(status.name, keep))) <= room)
            fits = keep;
        else
            tooMany = keep;
    }
    // Keeping 0 is never measured: when nothing fits, the name shrinks to the ellipsis and the
    // line may still be wider than `room`.
    return lineWith(status, lead, shortenedInTheMiddle(status.name, fits));
}
