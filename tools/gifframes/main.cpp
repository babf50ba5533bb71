// gifframes: the command line's way into the GIF component. The first
// argument names a subcommand from the table below; messages the component
// raises go to standard error as "caption: text", in the order raised (the
// platform's default message box handler).
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/gifframes/commands.h"

namespace {

struct command {
    const char* name;
    const char* usage; // after "gifframes "
    int (*run)(int argc, char** argv);
};

const command commands[] = {
    {"info", "info FILE [--rules classic|standard] | info FILE... --lines [--rules classic|standard]", runInfo},
    {"indices", "indices FILE DIR [--rules classic|standard]", runIndices},
    {"bench", "bench FILE... [--repeat N] [--json] [--rules classic|standard]", runBench},
    {"render", "render FILE DIR [--zoom Z] [--at X,Y] [--backdrop RRGGBB] [--rules classic|standard]", runRender},
    {"animate", "animate FILE --ticks N [--zoom Z] [--at X,Y] [--rules classic|standard]", runAnimate},
    {"play", "play FILE... [--zoom Z] [--rules classic|standard]", runPlay},
};

int usageAll(FILE* stream, int status)
{
    std::fprintf(stream, "usage:");
    for (const command& c : commands)
        std::fprintf(stream, "%s gifframes %s\n", &c == commands ? "" : "      ", c.usage);
    return status;
}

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

int main(int argc, char** argv)
{
    if (argc < 2)
        return usageAll(stderr, 2);
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)
        return usageAll(stdout, 0);
    for (const command& c : commands)
        if (std::strcmp(argv[1], c.name) == 0)
            return c.run(argc - 1, argv + 1);
    std::fprintf(stderr, "gifframes: unknown command '%s'\n", argv[1]);
    return usageAll(stderr, 2);
}
