// Device path mapping onto the host file system.
#include "platform/posix/devicePath.h"

#include <mutex>

#include "platform/core/wideString.h"
#include "platform/posix/programFiles.h"

namespace {

std::mutex rootLock;
std::string configuredRoot;

// The data beside the program in a build tree; under the prefix's shared
// data for an installed one (PREFIX/bin/pellandorppc, PREFIX/share/pellandor/data).
std::string besideProgram()
{
    std::string found = findFolderBeside({"data", "../share/pellandor/data"});
    if (!found.empty())
        return found;
    // Where the program's folder cannot be told, the data named relative to
    // the current folder, as before: a data root holds no code to run.
    std::string folder = runningProgramFolder();
    return (folder.empty() ? "." : folder) + "/data";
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
