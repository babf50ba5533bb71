// The paths of hostileInputs.h.
#include "tests/hostile/hostileInputs.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Creates a directory, a fifo and a listening socket on disk and lists them beside the system's
// /dev/zero; a fifo or socket that can't be made is left out, so the result may hold fewer
// entries.
std::vector<hostilePath> makeHostilePaths(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    std::vector<hostilePath> paths;
    const std::filesystem::path directory = folder / "folder.gif";
    std::filesystem::create_directories(directory);
    paths.push_back({"folder", directory});
    const std::filesystem::path fifo = folder / "fifo.gif";
    // EEXIST counts as success, so a second call on the same folder still lists the fifo.
    if (::mkfifo(fifo.c_str(), 0600) == 0 || errno == EEXIST)
        paths.push_back({"fifo", fifo});
    paths.push_back({"dev-zero", "/dev/zero"});
    const std::filesystem::path socketPath = folder / "socket.gif";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Strictly less keeps a terminating zero from the cleared address: of Linux's 108 bytes, a
    // path may fill 107.
    if (listener >= 0 && socketPath.native().size() < sizeof address.sun_path) {
        std::memcpy(address.sun_path, socketPath.c_str(), socketPath.native().size());
        // bind fails on a path that already exists, such as a socket left by an earlier run.
        std::filesystem::remove(socketPath);
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(listener, 1) == 0)
            paths.push_back({"socket", socketPath});
    }
    return paths;
}
