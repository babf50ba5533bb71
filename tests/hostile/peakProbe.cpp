// peakProbe PROGRAM ARG...: runs PROGRAM with its arguments as a child that
// has this small process's standard streams, waits for it, and writes its
// peak resident memory as the last line of standard error ("peak N KiB").
// A child's peak (getrusage's ru_maxrss) counts what the process it was
// forked from held at the fork, so a test that holds hundreds of megabytes
// measures a command through this probe to read the command's own peak.
// Exits with the child's status (127 when it could not start, 128 + the
// signal when one ended it).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: peakProbe PROGRAM [ARG...]\n");
        return 2;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::execv(argv[1], argv + 1);
        ::_exit(127);
    }
    if (child < 0)
        return 127;
    int status = 0;
    rusage usage{};
    while (::wait4(child, &status, 0, &usage) < 0)
        if (errno != EINTR)
            return 127;
    std::fprintf(stderr, "peak %ld KiB\n", usage.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
