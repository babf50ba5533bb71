// Reading a command's input file whole and bounded (see inputFile.h).
#include "tools/gifframes/inputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/core/wideString.h"
#include "platform/posix/devicePath.h"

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

// One read into `to`, across interruptions: the bytes read, 0 at the end,
// -1 on a failure.
ssize_t readSome(int descriptor, uint8_t* to, size_t room)
{
    for (;;) {
        const ssize_t n = ::read(descriptor, to, room);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

// Reads `descriptor` to its end into `bytes`, past `limit` never. A regular
// file (`expected` its size) goes into one buffer of that size and a byte
// more, which shows the end. A stream goes into blocks of 1 MiB that are
// joined at its end, so memory is the stream once and a block, never a
// buffer doubled and copied; one byte past the limit tells it is too large.
bool readToEnd(int descriptor, bool regular, uint64_t expected, uint64_t limit, std::vector<uint8_t>& bytes,
               std::string& problem)
{
    constexpr size_t blockBytes = size_t(1) << 20;
    std::vector<std::vector<uint8_t>> blocks;
    uint64_t total = 0;
    for (;;) {
        if (blocks.empty() || blocks.back().size() == blocks.back().capacity()) {
            if (total > limit) {
                problem = tooLarge(limit);
                return false;
            }
            // The first block of a regular file is its size and a byte more;
            // a file that grew while it was read goes on in blocks.
            blocks.emplace_back();
            blocks.back().reserve(regular && blocks.size() == 1 ? size_t(expected) + 1 : blockBytes);
        }
        std::vector<uint8_t>& block = blocks.back();
        const size_t room = size_t(std::min<uint64_t>(block.capacity() - block.size(), limit + 1 - total));
        const size_t used = block.size();
        block.resize(used + room);
        const ssize_t n = readSome(descriptor, block.data() + used, room);
        block.resize(used + size_t(std::max<ssize_t>(n, 0)));
        if (n < 0) {
            problem = std::string("cannot be read: ") + std::strerror(errno);
            return false;
        }
        if (n == 0)
            break;
        total += uint64_t(n);
    }
    if (total > limit) {
        problem = tooLarge(limit);
        return false;
    }
    if (blocks.size() == 1) {
        bytes = std::move(blocks.front());
        return true;
    }
    bytes.clear();
    bytes.reserve(size_t(total));
    for (std::vector<uint8_t>& block : blocks) {
        bytes.insert(bytes.end(), block.begin(), block.end());
        block = {};
    }
    return true;
}

// Where `name` is on this machine: a device path (\Pellandor\forGif.GIF)
// under the data root, as the program finds it; any other name as it is.
std::string whereIs(const std::string& name)
{
    return !name.empty() && name[0] == '\\' ? hostPath(widen(name).c_str()) : name;
}

} // namespace

std::string inputFileProblem(const std::string& name)
{
    struct stat status;
    if (isStandardStream(name))
        return ::fstat(0, &status) == 0 ? kindProblem(status.st_mode) : openProblem(errno);
    if (::stat(whereIs(name).c_str(), &status) != 0)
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
    const int descriptor = standard ? 0 : ::open(whereIs(name).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        problem = openProblem(errno);
        return false;
    }
    struct stat status;
    bool ok = ::fstat(descriptor, &status) == 0;
    problem = ok ? kindProblem(status.st_mode) : openProblem(errno);
    ok = ok && problem.empty();
    // A regular file says its size: too large before anything is read.
    const uint64_t expected = ok && S_ISREG(status.st_mode) ? uint64_t(status.st_size) : 0;
    if (ok && expected > limit) {
        problem = tooLarge(limit);
        ok = false;
    }
    ok = ok && readToEnd(descriptor, S_ISREG(status.st_mode), expected, limit, bytes, problem);
    if (!standard)
        ::close(descriptor);
    if (!ok)
        bytes.clear();
    return ok;
}
