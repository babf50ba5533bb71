// The one-line reports every gifframes program writes to standard error:
// the usage line, a problem with a file or folder, a warning (silenced by
// -q, as the component's messages are).
#include <cstdio>

#include "platform/core/messageBox.h"
#include "tools/gifframes/commands.h"

namespace {

bool quiet = false;

int dropMessage(HWND, LPCWSTR, LPCWSTR, UINT) { return IDOK; }

} // namespace

int usageError(const char* usageLine)
{
    std::fprintf(stderr, "usage: gifframes %s\n", usageLine);
    return 2;
}

void reportProblem(const std::string& subject, const std::string& problem)
{
    std::fprintf(stderr, "gifframes: %s: %s\n", subject.c_str(), problem.c_str());
}

void reportWarning(const std::string& subject, const std::string& warning)
{
    if (!quiet)
        reportProblem(subject, warning);
}

void setQuietRun(bool on)
{
    quiet = on;
    if (on)
        setMessageBoxHandler(dropMessage);
}

bool quietRun() { return quiet; }
