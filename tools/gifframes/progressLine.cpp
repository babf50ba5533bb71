// The progress line of long gifframes commands (see progressLine.h).
#include "tools/gifframes/progressLine.h"

#include <unistd.h>

#include <utility>

namespace {

constexpr std::chrono::milliseconds shortestInterval{100};

// A null result here makes update and clear return at once, so redirected output gets no carriage
// returns.
std::FILE* standardErrorIfTerminal() { return isatty(fileno(stderr)) ? stderr : nullptr; }

} // namespace

progressLine::progressLine(std::string what, int64_t total)
    : progressLine(standardErrorIfTerminal(), std::move(what), total)
{
}

progressLine::progressLine(std::FILE* stream, std::string what, int64_t total)
    : stream(stream), what(std::move(what)), total(total)
{
}

void progressLine::update(int64_t done)
{
    if (!stream)
        return;
    const auto now = std::chrono::steady_clock::now();
    // The first call and the last step skip the wait: after a draw at 0 ms, a call at 40 ms is
    // dropped and one at 120 ms is drawn.
    if (shownLength > 0 && done < total && now - lastShown < shortestInterval)
        return;
    std::string text = what + " " + std::to_string(done) + " of " + std::to_string(total);
    // Spaces cover what a longer line before left behind.
    std::string padded = text + std::string(shownLength > text.size() ? shownLength - text.size() : 0, ' ');
    std::fprintf(stream, "\r%s", padded.c_str());
    // The text has no newline, so a buffered stream could hold it back without this.
    std::fflush(stream);
    shownLength = text.size();
    lastShown = now;
}

void progressLine::clear()
{
    if (!stream || shownLength == 0)
        return;
    std::fprintf(stream, "\r%s\r", std::string(shownLength, ' ').c_str());
    std::fflush(stream);
    // Zero makes a repeated clear, such as the destructor's, write nothing, and lets the next
    // update draw without waiting.
    shownLength = 0;
}
