// Reading a command's input file whole and bounded (see inputFile.h): a
// regular file through the platform's checked whole-file read, which every
// reader of GIF files shares; standard input, a pipe or a device here, in
// blocks, since it tells no size.
#include "tools/gifframes/inputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/core/wideString.h"
#include "platform/posix/devicePath.h"
#include "platform/posix/wholeFile.h"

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

// Reads a stream to its end into `bytes`, past `limit` never: in blocks of
// 1 MiB joined at its end, so memory is the stream once and a block, never
// a buffer doubled and copied; a byte past the limit tells it is too large.
bool readStream(int descriptor, uint64_t limit, std::vector<uint8_t>& bytes, std::string& problem)
{
    constexpr size_t blockBytes = size_t(1) << 20;
    std::vector<std::vector<uint8_t>> blocks;
    uint64_t total = 0;
    for (;;) {
        if (blocks.empty() || blocks.back().size() == blockBytes) {
            blocks.emplace_back();
            blocks.back().reserve(blockBytes);
        }
        std::vector<uint8_t>& block = blocks.back();
        const size_t room = size_t(std::min<uint64_t>(blockBytes - block.size(), limit + 1 - total));
        const size_t used = block.size();
        block.resize(used + room);
        const ssize_t n = room ? readSome(descriptor, block.data() + used, room) : 0;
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

// The kind of entry `name` is, into `mode`; "" when it can be read, else why not.
std::string lookAt(const std::string& name, mode_t& mode)
{
    struct stat status;
    const bool found =
        isStandardStream(name) ? ::fstat(STDIN_FILENO, &status) == 0 : ::stat(whereIs(name).c_str(), &status) == 0;
    if (!found)
        return openProblem(errno);
    mode = status.st_mode;
    return kindProblem(mode);
}

} // namespace

std::string inputFileProblem(const std::string& name)
{
    mode_t mode = 0;
    return lookAt(name, mode);
}

bool readInputFile(const std::string& name, std::vector<uint8_t>& bytes, std::string& problem, uint64_t limit)
{
    bytes.clear();
    // Looked at before it is opened, so a socket is named as one and a
    // folder is never opened.
    mode_t mode = 0;
    problem = lookAt(name, mode);
    if (!problem.empty())
        return false;
    const bool standard = isStandardStream(name);
    if (!standard && S_ISREG(mode)) {
        // Too large before anything is read, or one buffer of its size.
        const wholeFileOutcome read = readWholeFile(whereIs(name), limit, [&](uint64_t size) {
            bytes.resize(size_t(size) + 1);
            return bytes.data();
        });
        if (!read.ok()) {
            bytes.clear();
            problem = read.status == wholeFileStatus::tooLarge ? tooLarge(limit) : read.problem(limit);
            return false;
        }
        bytes.resize(size_t(read.size));
        return true;
    }
    // A pipe or a device: opened as it is (a named fifo waits for its
    // writer, as it does for any reader) and looked at again once open, so
    // what is read is what was checked.
    const int descriptor =
        standard ? STDIN_FILENO : ::open(whereIs(name).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        problem = openProblem(errno);
        return false;
    }
    struct stat status;
    problem = ::fstat(descriptor, &status) == 0 ? kindProblem(status.st_mode) : openProblem(errno);
    const bool ok = problem.empty() && readStream(descriptor, limit, bytes, problem);
    if (!standard)
        ::close(descriptor);
    if (!ok)
        bytes.clear();
    return ok;
}
