// memprobe: how much memory and time loading a GIF costs, for the benchmark
// files and for streams made to cost the most. Every case runs in a fresh
// process (this program again, with --case), under a limit on its address
// space, so that one case's heap does not colour the next one's figures and
// a case that asks for too much fails inside its limit instead of
// exhausting the machine.
//
//   memprobe [--limit-mb N] [--only NAME]   all cases, one line each
//   memprobe --case NAME                      one case, in this process
//
// Figures: heap = the most bytes live in heap blocks at once while loading,
// counted by this program's own malloc family (usable sizes of every block,
// the surfaces' pixels included); rss = the process's peak resident set
// (getrusage), which also holds the program itself and pages never touched
// are not in it; s = wall time of the load.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/memprobe/countingAllocator.h"
#include "tools/memprobe/probeCases.h"

namespace {

double mib(uint64_t bytes) { return double(bytes) / (1024.0 * 1024.0); }
double mib(int64_t bytes) { return double(bytes) / (1024.0 * 1024.0); }

int runOne(const std::string& name)
{
    for (const probeCase& c : probeCases(PELLANDOR_SOURCE_DIR)) {
        if (c.name != name)
            continue;
        probeOutcome o = runProbeCase(c);
        if (!o.writeProblem.empty()) {
            std::fprintf(stderr, "memprobe: %s: %s\n", name.c_str(), o.writeProblem.c_str());
            return 1;
        }
        std::printf("%-20s %10" PRIu64 " %6d %6d %6u %6u %12.1f %10.1f %10.1f %10.1f %8.1f %7.2f %4u %s\n",
                    c.name.c_str(), o.fileBytes, o.parseResult, o.buildResult, o.images, o.framesBuilt,
                    mib(o.indexBytes), mib(o.heapPeakParse), mib(o.heapPeakLoad), mib(o.heapAfterRelease),
                    mib(o.heapAfterDelete), o.seconds, o.messages, o.firstMessage.c_str());
        std::fflush(stdout);
        return 0;
    }
    std::fprintf(stderr, "memprobe: no case named '%s'\n", name.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    uint64_t limitMb = 4096;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--case") == 0 && i + 1 < argc)
            return runOne(argv[i + 1]);
        if (std::strcmp(argv[i], "--limit-mb") == 0 && i + 1 < argc)
            limitMb = std::strtoull(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc)
            only = argv[++i];
        else {
            std::fprintf(stderr, "usage: memprobe [--limit-mb N] [--only NAME] | --case NAME\n");
            return 2;
        }
    }
    std::printf("address space limit per case: %" PRIu64 " MiB; sizes in MiB\n", limitMb);
    std::printf("%-20s %10s %6s %6s %6s %6s %12s %10s %10s %10s %8s %7s %4s %s\n", "case", "bytes", "parse",
                "build", "images", "frames", "indices", "heap:dec", "heap:load", "kept:rel", "kept:del", "s",
                "msgs", "first message");
    std::fflush(stdout);
    int failures = 0;
    for (const probeCase& c : probeCases(PELLANDOR_SOURCE_DIR)) {
        if (!only.empty() && c.name != only)
            continue;
        pid_t child = fork();
        if (child == 0) {
            rlimit space = {limitMb << 20, limitMb << 20};
            setrlimit(RLIMIT_AS, &space);
            rlimit cpu = {300, 300};
            setrlimit(RLIMIT_CPU, &cpu);
            execl("/proc/self/exe", argv[0], "--case", c.name.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            std::printf("%-20s rss %.1f MiB   (%s)\n", "", double(usage.ru_maxrss) / 1024.0, c.what.c_str());
        } else {
            ++failures;
            std::printf("%-20s ended by %s %d, rss %.1f MiB   (%s)\n", c.name.c_str(),
                        WIFSIGNALED(status) ? "signal" : "exit status",
                        WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status),
                        double(usage.ru_maxrss) / 1024.0, c.what.c_str());
        }
        std::fflush(stdout);
    }
    return failures ? 1 : 0;
}
