/*
 * Judges a callable by how a forked child running it ends.
 */
#include "bench/peers/childRun.h"

#include <sys/wait.h>
#include <unistd.h>

bool survivesInChild(const std::function<void()>& run)
{
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        run();
        // _exit leaves inherited stdio buffers unflushed, so pending output is not printed twice.
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
