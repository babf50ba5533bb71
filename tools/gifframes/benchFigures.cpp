/*
 * Keeps one running count of message boxes and reduces timed passes to a median and a rate.
 */
#include "tools/gifframes/benchFigures.h"

#include <algorithm>

int messagesRaised = 0;

int countMessageBox(HWND, LPCWSTR, LPCWSTR, UINT)
{
    ++messagesRaised;
    return IDOK;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    // Needs at least one value; 2, 4, 5 and 9 give 4.5.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double megabytesPerSecond(uint64_t bytes, double seconds)
{
    return seconds > 0 ? double(bytes) / 1e6 / seconds : 0;
}
