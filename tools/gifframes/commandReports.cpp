// The one-line reports every gifframes program writes to standard error:
// the usage line and a problem with a file or folder.
#include <cstdio>

#include "tools/gifframes/commands.h"

int usageError(const char* usageLine)
{
    std::fprintf(stderr, "usage: gifframes %s\n", usageLine);
    return 2;
}

void reportProblem(const std::string& subject, const std::string& problem)
{
    std::fprintf(stderr, "gifframes: %s: %s\n", subject.c_str(), problem.c_str());
}
