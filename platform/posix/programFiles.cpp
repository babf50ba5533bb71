// Locating the running program and starting its companions, through
// /proc/self/exe, access(2), stat(2) and execv(3).
#include "platform/posix/programFiles.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Finds files by their place relative to the running executable, and turns the process into
// another program. Both finders hand their own test to findBeside, which returns the first
// candidate accepted, so the order of candidates is the order of preference. An unknown program
// folder and no match both give an empty string.
template <typename Accept>
std::string findBeside(const std::vector<std::string>& candidates, Accept accept)
{
    const std::string folder = runningProgramFolder();
    if (folder.empty())
        return "";
    for (const std::string& candidate : candidates) {
        std::string path = folder + "/" + candidate;
        if (accept(path))
            return path;
    }
    return "";
}

} // namespace

std::string runningProgramFolder()
{
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return "";
    // readlink writes no terminating null, so the length comes from n.
    std::string exe(buffer, size_t(n));
    size_t slash = exe.rfind('/');
    if (slash == std::string::npos)
        return "";
    // "/opt/bin/tool" gives "/opt/bin"; "/tool" gives "/", not an empty string, which would mean
    // failure.
    return slash == 0 ? "/" : exe.substr(0, slash);
}

bool isRunnableFile(const std::string& path)
{
    struct stat status;
    // The regular-file test is needed because X_OK also succeeds on a folder that may be searched.
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string findProgramBeside(const std::vector<std::string>& candidates)
{
    return findBeside(candidates, isRunnableFile);
}

std::string findFolderBeside(const std::vector<std::string>& candidates)
{
    return findBeside(candidates, [](const std::string& path) {
        struct stat status;
        return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    });
}

std::string replaceProcess(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    // The pointers reach into the strings of `arguments`, which must stay unchanged until execv.
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    return std::strerror(errno);
}
