// Reading a command's input file whole and bounded (see inputFile.h).
#include "tools/gifframes/inputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Why an entry of this kind cannot be read as a file, or "" when it can.
std::string kindProblem(mode_t mode)
{
    if (S_ISREG(mode) || S_ISFIFO(mode) || S_ISCHR(mode))
        return "";
    if (S_ISDIR(mode))
        return "is a directory, not a GIF file";
    if (S_ISSOCK(mode))
        return "is a socket, not a file";
    if (S_ISBLK(mode))
        return "is a block device, not a file";
    return "not a regular file";
}

std::string openProblem(int error)
{
    if (error == ENOENT || error == ENOTDIR)
        return "no such file";
    return std::string("cannot be read: ") + std::strerror(error);
}

std::string tooLarge(uint64_t limit)
{
    return "too large: more than " + std::to_string(limit) + " bytes (" + std::to_string(limit >> 20) +
           " MiB), the most a command reads";
}

// Reads `descriptor` to its end into `bytes`, past `limit` never: the
// buffer starts at `expected` + 1 bytes (a regular file's size, so one
// buffer does, and the extra byte shows the end) and doubles from there,
// never past limit + 1, a byte that tells the file is too large.
bool readToEnd(int descriptor, uint64_t expected, uint64_t limit, std::vector<uint8_t>& bytes,
               std::string& problem)
{
    size_t used = 0;
    bytes.resize(size_t(std::min(limit, expected) + 1));
    for (;;) {
        if (used == bytes.size()) {
            if (used > limit) {
                problem = tooLarge(limit);
                return false;
            }
            bytes.resize(size_t(std::min<uint64_t>(limit + 1, uint64_t(used) * 2)));
        }
        const ssize_t n = ::read(descriptor, bytes.data() + used, bytes.size() - used);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            problem = std::string("cannot be read: ") + std::strerror(errno);
            return false;
        }
        if (n == 0)
            break;
        used += size_t(n);
    }
    bytes.resize(used);
    if (used > limit) {
        problem = tooLarge(limit);
        return false;
    }
    return true;
}

} // namespace

std::string inputFileProblem(const std::string& name)
{
    struct stat status;
    if (isStandardStream(name))
        return ::fstat(0, &status) == 0 ? kindProblem(status.st_mode) : openProblem(errno);
    if (::stat(name.c_str(), &status) != 0)
        return openProblem(errno);
    return kindProblem(status.st_mode);
}

bool readInputFile(const std::string& name, std::vector<uint8_t>& bytes, std::string& problem, uint64_t limit)
{
    bytes.clear();
    // Looked at before it is opened, so a socket is named as one and a
    // folder is never opened; looked at again once open, so what is read
    // is what was checked.
    problem = inputFileProblem(name);
    if (!problem.empty())
        return false;
    const bool standard = isStandardStream(name);
    // Opened without waiting: a fifo that no program writes to would hold
    // the open for ever. Once open, its reads wait for a writer as any pipe's
    // do, and a fifo with none reads as empty.
    const int descriptor = standard ? 0 : ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0) {
        problem = openProblem(errno);
        return false;
    }
    if (!standard)
        ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    struct stat status;
    bool ok = ::fstat(descriptor, &status) == 0;
    problem = ok ? kindProblem(status.st_mode) : openProblem(errno);
    ok = ok && problem.empty();
    // A regular file says its size: too large before anything is read, or
    // one buffer of the right size. A stream starts at 64 KiB.
    const uint64_t expected = ok && S_ISREG(status.st_mode) ? uint64_t(status.st_size) : 1 << 16;
    if (ok && expected > limit) {
        problem = tooLarge(limit);
        ok = false;
    }
    ok = ok && readToEnd(descriptor, expected, limit, bytes, problem);
    if (!standard)
        ::close(descriptor);
    if (!ok)
        bytes.clear();
    return ok;
}
