// What the timing commands (`bench` and `bench --load`) share: the message
// box handler that counts instead of showing, the median of the timed
// passes and the throughput figures.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/messageBox.h"

// Message boxes raised since the start, counted by countMessageBox.
extern int messagesRaised;
// A message box handler that shows nothing, counts the box and answers OK.
int countMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

double median(std::vector<double> values);
// Millions of bytes (or pixels) per second; 0 for no time.
double megabytesPerSecond(uint64_t bytes, double seconds);
