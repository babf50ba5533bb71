// The checked whole-file read on POSIX: open(2) with O_NONBLOCK (a fifo
// without a writer, or a device, never holds the open), fstat(2) on that
// descriptor, and read(2) until the size fstat gave.
#include "platform/posix/wholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// The descriptor is closed on every way out.
class openDescriptor {
public:
    explicit openDescriptor(int descriptor) : fd(descriptor) { }
    ~openDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    openDescriptor(const openDescriptor&) = delete;
    openDescriptor& operator=(const openDescriptor&) = delete;
    const int fd;
};

const char* kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a fifo";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

// Reads `size` bytes into `into`: false when a read fails or the file ends first.
bool readAll(int fd, uint8_t* into, uint64_t size, int& error)
{
    uint64_t done = 0;
    while (done < size) {
        // One read asks for at most 1 GiB: some systems refuse more at once.
        const size_t ask = size_t(std::min<uint64_t>(size - done, uint64_t(1) << 30));
        const ssize_t n = ::read(fd, into + done, ask);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : 0;
            return false;
        }
        done += uint64_t(n);
    }
    return true;
}

} // namespace

wholeFileOutcome readWholeFile(const std::string& hostPath, uint64_t limit,
                               const std::function<uint8_t*(uint64_t size)>& buffer)
{
    wholeFileOutcome outcome;
    openDescriptor file(::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.fd < 0) {
        outcome.error = errno;
        // A socket, or a device without its driver, cannot be opened at all:
        // its kind, for the reason only (nothing is read from it).
        struct stat named;
        if (outcome.error == ENXIO && ::stat(hostPath.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
            outcome.status = wholeFileStatus::notRegular;
            outcome.kind = kindOf(named.st_mode);
        }
        return outcome;
    }
    struct stat info;
    if (::fstat(file.fd, &info) != 0) {
        outcome.error = errno;
        return outcome;
    }
    if (!S_ISREG(info.st_mode)) {
        outcome.status = wholeFileStatus::notRegular;
        outcome.kind = kindOf(info.st_mode);
        return outcome;
    }
    outcome.size = uint64_t(info.st_size);
    if (outcome.size > limit) {
        outcome.status = wholeFileStatus::tooLarge;
        return outcome;
    }
    uint8_t* into = buffer(outcome.size);
    if (!into) {
        outcome.status = wholeFileStatus::noBuffer;
        return outcome;
    }
    outcome.status =
        readAll(file.fd, into, outcome.size, outcome.error) ? wholeFileStatus::read : wholeFileStatus::readFailed;
    return outcome;
}

std::string wholeFileOutcome::problem(uint64_t limit) const
{
    switch (status) {
    case wholeFileStatus::read:
        return "";
    case wholeFileStatus::cannotOpen:
        if (error == ENOENT)
            return "no such file";
        if (error == ENXIO)
            return "not a regular file (a socket, or a device without a driver)";
        return std::string("cannot be opened: ") + std::strerror(error);
    case wholeFileStatus::notRegular:
        return std::string("is ") + kind + ", not a file";
    case wholeFileStatus::tooLarge:
        return "is " + std::to_string(size) + " bytes, more than the limit of " + std::to_string(limit) + " bytes";
    case wholeFileStatus::noBuffer:
        return "out of memory for its " + std::to_string(size) + " bytes";
    case wholeFileStatus::readFailed:
        return error ? std::string("cannot be read: ") + std::strerror(error)
                     : std::string("cannot be read: it ended before its size");
    }
    return "cannot be read";
}
