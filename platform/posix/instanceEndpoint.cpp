// The private folder, and listening on and connecting to the socket files in
// it. A lock file in the folder (flock) keeps one process's look at a
// socket file and its replacement or removal apart from another's, so two
// starts never both take a name nor remove each other's fresh socket.
#include "platform/posix/instanceEndpoint.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

// A real folder (not a link) of this user's that no one else may enter.
bool isPrivateFolder(const std::string& path)
{
    struct stat status;
    return lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == getuid() &&
           (status.st_mode & 077) == 0;
}

// `path` made private when missing, and checked either way.
std::string privateFolderAt(const std::string& path)
{
    if (mkdir(path.c_str(), 0700) == 0)
        chmod(path.c_str(), 0700); // whatever the umask took away from the owner
    else if (errno != EEXIST)
        return "";
    return isPrivateFolder(path) ? path : "";
}

std::string folderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

// Holds the folder's lock file while it lives (nothing when it cannot be had).
class folderLock {
public:
    explicit folderLock(const std::string& folder)
        : fd(open((folder + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600))
    {
        if (fd >= 0)
            while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~folderLock()
    {
        if (fd >= 0)
            close(fd);
    }
    folderLock(const folderLock&) = delete;
    folderLock& operator=(const folderLock&) = delete;

private:
    int fd;
};

bool addressOf(const std::string& path, sockaddr_un* address)
{
    *address = sockaddr_un{};
    address->sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path, path.data(), path.size());
    return true;
}

bool socketFileInode(const std::string& path, unsigned long* inode)
{
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode))
        return false;
    *inode = static_cast<unsigned long>(status.st_ino);
    return true;
}

} // namespace

std::string privateEndpointFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && isPrivateFolder(runtime))
        return privateFolderAt(std::string(runtime) + "/pellandor");
    const char* temporary = std::getenv("TMPDIR");
    const std::string base = temporary && temporary[0] == '/' ? temporary : "/tmp";
    const std::string shared = privateFolderAt(base + "/pellandor-" + std::to_string(getuid()));
    if (!shared.empty())
        return shared;
    // Another user took the shared name first. Only this user can make a
    // folder in the home folder, so every start of this user's meets there
    // instead of each opening a window of its own. The host's name keeps
    // machines that share one home over the network apart.
    const char* home = std::getenv("HOME");
    char host[256] = {};
    if (!home || home[0] != '/' || gethostname(host, sizeof host - 1) != 0)
        return "";
    return privateFolderAt(std::string(home) + "/.pellandor-" + host);
}

bool peerIsThisUser(int fd)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && size == sizeof credentials &&
           credentials.uid == getuid();
}

endpointAnswer connectToEndpoint(const std::string& path, int* fd, int busyBoundMs)
{
    *fd = -1;
    sockaddr_un address;
    if (!addressOf(path, &address))
        return endpointAnswer::none;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(busyBoundMs);
    for (;;) {
        int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (connection < 0)
            return endpointAnswer::none;
        if (connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            if (peerIsThisUser(connection)) {
                *fd = connection;
                return endpointAnswer::connected;
            }
            close(connection);
            return endpointAnswer::none;
        }
        const int why = errno;
        close(connection);
        if (why == EINTR)
            continue;
        // A full queue means a listener that is there but behind: asked
        // again, and at worst busy, never taken for nobody.
        if (why != EAGAIN)
            return endpointAnswer::none;
        if (std::chrono::steady_clock::now() >= deadline)
            return endpointAnswer::busy;
        poll(nullptr, 0, 5);
    }
}

int listenAtEndpoint(const std::string& path, unsigned long* inode)
{
    sockaddr_un address;
    if (!addressOf(path, &address))
        return -1;
    folderLock held(folderOf(path));
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && listen(fd, 64) == 0 &&
            socketFileInode(path, inode))
            return fd;
        const int why = errno;
        close(fd);
        if (why != EADDRINUSE || attempt > 0)
            return -1;
        // Taken: replaced only when nobody listens there any more.
        int probe = -1;
        if (connectToEndpoint(path, &probe, 0) != endpointAnswer::none) {
            if (probe >= 0)
                close(probe);
            return -1;
        }
        unsigned long stale;
        if (!socketFileInode(path, &stale) || unlink(path.c_str()) != 0)
            return -1;
    }
    return -1;
}

void removeEndpoint(const std::string& path, unsigned long inode)
{
    folderLock held(folderOf(path));
    unsigned long current;
    if (socketFileInode(path, &current) && current == inode)
        unlink(path.c_str());
}
