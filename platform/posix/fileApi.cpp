// The file calls on POSIX: a handle wraps an open descriptor.
#include "platform/posix/fileApi.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "platform/posix/devicePath.h"

namespace {

// Serves the file calls from POSIX descriptors: CreateFileW maps the path, opens it and registers
// an openFile, and the other calls look that object up again from the handle. The file position
// belongs to the descriptor, so SetFilePointer and ReadFile, which both move it, take the object's
// lock; GetFileSize leaves it alone and takes none.
struct openFile : kernelObject {
    explicit openFile(int descriptor) : fd(descriptor) { }
    ~openFile() override { ::close(fd); }
    int fd;
    std::mutex lock; // one read or seek at a time per handle
};

} // namespace

HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD, SECURITY_ATTRIBUTES*, DWORD creation, DWORD, HANDLE)
{
    if (access != GENERIC_READ || creation != OPEN_EXISTING || !path)
        return INVALID_HANDLE_VALUE;
    std::string host = hostPath(path);
    if (host.empty())
        return INVALID_HANDLE_VALUE;
    // O_NONBLOCK keeps a fifo without a writer from holding the open before fstat can turn it
    // away.
    int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return INVALID_HANDLE_VALUE;
    struct stat info;
    // Asked of the descriptor, not the path, so the file checked is the file read. A directory
    // opens with O_RDONLY and is refused only here.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return INVALID_HANDLE_VALUE;
    }
    return registerKernelObject(std::make_shared<openFile>(fd));
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method)
{
    auto f = lookupKernelObjectAs<openFile>(file);
    if (!f || method != FILE_BEGIN)
        return INVALID_SET_FILE_POINTER;
    // Through uint32_t so the low half is not sign-extended: distance -1 with high half 1 gives
    // 0x1FFFFFFFF.
    off_t offset = off_t(uint32_t(distance));
    if (distanceHigh)
        offset |= off_t(*distanceHigh) << 32;
    std::lock_guard<std::mutex> guard(f->lock);
    off_t at = ::lseek(f->fd, offset, SEEK_SET);
    if (at < 0)
        return INVALID_SET_FILE_POINTER;
    if (distanceHigh)
        *distanceHigh = LONG(at >> 32);
    return DWORD(at);
}

DWORD GetFileSize(HANDLE file, DWORD* sizeHigh)
{
    auto f = lookupKernelObjectAs<openFile>(file);
    if (!f)
        return INVALID_FILE_SIZE;
    struct stat info;
    if (::fstat(f->fd, &info) != 0)
        return INVALID_FILE_SIZE;
    uint64_t size = uint64_t(info.st_size);
    if (sizeHigh) {
        *sizeHigh = DWORD(size >> 32);
        return DWORD(size);
    }
    // A size of 0xFFFFFFFF would read as the failure value, so 0xFFFFFFFE is the largest reported
    // without sizeHigh.
    return size > 0xFFFFFFFEull ? INVALID_FILE_SIZE : DWORD(size);
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, DWORD* bytesRead, void*)
{
    if (bytesRead)
        *bytesRead = 0;
    auto f = lookupKernelObjectAs<openFile>(file);
    if (!f || (!buffer && bytesToRead))
        return FALSE;
    std::lock_guard<std::mutex> guard(f->lock);
    DWORD done = 0;
    char* out = static_cast<char*>(buffer);
    // read may return less than asked. End of file stops the loop with TRUE and a short count; a
    // failure leaves *bytesRead at 0 even after earlier rounds stored bytes.
    while (done < bytesToRead) {
        ssize_t n = ::read(f->fd, out + done, bytesToRead - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return FALSE;
        if (n == 0)
            break;
        done += DWORD(n);
    }
    if (bytesRead)
        *bytesRead = done;
    return TRUE;
}
