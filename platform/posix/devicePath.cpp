// Device path mapping onto the host file system.
#include "platform/posix/devicePath.h"

#include <limits.h>
#include <unistd.h>

#include <mutex>

#include "platform/core/wideString.h"

namespace {

std::mutex rootLock;
std::string configuredRoot;

std::string besideProgram()
{
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return "data";
    std::string exe(buffer, size_t(n));
    size_t slash = exe.rfind('/');
    return (slash == std::string::npos ? std::string(".") : exe.substr(0, slash)) + "/data";
}

} // namespace

void setDataRoot(const std::string& root)
{
    std::lock_guard<std::mutex> guard(rootLock);
    configuredRoot = root;
}

std::string dataRoot()
{
    std::lock_guard<std::mutex> guard(rootLock);
    if (configuredRoot.empty())
        configuredRoot = besideProgram();
    return configuredRoot;
}

std::string hostPath(LPCWSTR path)
{
    std::string text = narrow(path ? path : u"");
    if (text.empty() || text[0] != '\\')
        return text;
    for (char& c : text)
        if (c == '\\')
            c = '/';
    return dataRoot() + text;
}
