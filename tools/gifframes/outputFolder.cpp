// Staging, committing and abandoning the files of a gifframes output folder
// (see outputFolder.h), shared by `indices` and `render`.
#include "tools/gifframes/outputFolder.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <unordered_set>

#include "tools/gifframes/commands.h"

namespace fs = std::filesystem;

namespace {

bool endsWith(const std::string& name, const std::string& suffix)
{
    return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// `path` without its trailing slashes ("out/" is "out"), so that a link
// named with a slash is still the link, never the folder it points to.
fs::path withoutTrailingSlashes(const fs::path& path)
{
    std::string text = path.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

const std::string stagedSuffix = ".part";

} // namespace

bool isNumberedName(const std::string& name, const std::string& prefix, const std::string& suffix)
{
    if (name.size() < prefix.size() + 3 + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        !endsWith(name, suffix))
        return false;
    for (size_t i = prefix.size(); i < name.size() - suffix.size(); ++i)
        if (name[i] < '0' || name[i] > '9')
            return false;
    return true;
}

bool isStagedName(const std::string& name) { return endsWith(name, stagedSuffix); }

namespace {

} // namespace

std::string numberedFileName(const std::string& prefix, uint32_t n, const std::string& suffix)
{
    char digits[16];
    // Three is a minimum width: 7 gives "007" and 1234 gives "1234". Sixteen bytes hold the ten
    // digits of the largest 32-bit value and the terminator.
    std::snprintf(digits, sizeof digits, "%03u", unsigned(n));
    return prefix + digits + suffix;
}

bool outputFolder::open()
{
    if (standardOutputAllowed && dir == "-") {
        streaming = true;
        if (::isatty(STDOUT_FILENO)) {
            problem = "standard output is a terminal: send it to a pipe or a file, or give a folder";
            return false;
        }
        return true;
    }
    // Only the folder itself is made, never a missing parent: a mistyped
    // path fails instead of growing a tree somewhere.
    dir = withoutTrailingSlashes(dir);
    if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
        problem = "cannot create the output folder: " + std::string(std::strerror(errno));
        return false;
    }
    fileOutcome opened = folder.open(dir, false);
    if (!opened.ok()) {
        problem = "cannot open the output folder: " + std::string(std::strerror(opened.systemError));
        return false;
    }
    // One run at a time: a second run waits here until the first is done.
    if (fileOutcome locked = folder.lock(); !locked.ok()) {
        problem = locked.message();
        return false;
    }
    return removeStaged();
}

bool outputFolder::removeStaged()
{
    // Under the lock no other run is writing: staged files of the run's
    // own names are an ended run's, or planted. Others are left alone.
    std::vector<std::string> names;
    if (fileOutcome listed = folder.list(names); !listed.ok()) {
        problem = listed.message();
        return false;
    }
    for (const std::string& name : names) {
        if (!isStagedName(name) || !owns || !owns(name.substr(0, name.size() - stagedSuffix.size())))
            continue;
        if (fileOutcome removed = folder.remove(name); !removed.ok()) {
            problem = name + ": " + removed.message();
            return false;
        }
    }
    return true;
}

bool outputFolder::create()
{
    if (open())
        return true;
    reportProblem(dir.string(), problem);
    return false;
}

bool outputFolder::write(const std::string& name, const void* bytes, size_t length)
{
    if (streaming)
        return writeToStandardOutput(name, bytes, length);
    files.push_back({name + stagedSuffix, name});
    // Not synced one by one: commit flushes them all at once.
    fileOutcome written = folder.writeNew(files.back().temporary, bytes, length, false);
    if (!written.ok()) {
        problem = files.back().temporary + ": " + written.message();
        return false;
    }
    return true;
}

bool outputFolder::writeToStandardOutput(const std::string& name, const void* bytes, size_t length)
{
    for (const char* at = static_cast<const char*>(bytes); length > 0;) {
        const ssize_t n = ::write(STDOUT_FILENO, at, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            problem = "standard output, at " + name + ": " + std::strerror(n < 0 ? errno : EIO);
            return false;
        }
        at += n;
        length -= size_t(n);
    }
    return true;
}

bool outputFolder::commit(const std::string& marker)
{
    if (streaming)
        return true;
    // Every staged file is on the disk before any takes its name, so the
    // marker never stands beside a frame that a crash could still lose.
    if (fileOutcome synced = folder.syncFiles(); !synced.ok()) {
        problem = synced.message();
        return false;
    }
    if (fileOutcome removed = folder.remove(marker); !removed.ok()) {
        problem = marker + ": " + removed.message();
        return false;
    }
    for (; renamed < files.size(); ++renamed) {
        const stagedFile& f = files[renamed];
        if (fileOutcome moved = folder.rename(f.temporary, f.final); !moved.ok()) {
            problem = f.final + ": " + moved.message();
            return false;
        }
    }
    folder.sync();
    return true;
}

void outputFolder::abandon()
{
    if (streaming)
        return;
    for (size_t i = 0; i < files.size(); ++i)
        folder.remove(i < renamed ? files[i].final : files[i].temporary);
}

void outputFolder::removeStale(const std::string& prefix, const std::string& suffix)
{
    if (streaming)
        return;
    std::vector<std::string> names;
    folder.list(names);
    // A set of this run's names: a folder of 100,000 frames is looked
    // through in linear time, not in 100,000 walks over the list.
    std::unordered_set<std::string> ours;
    for (const stagedFile& f : files)
        ours.insert(f.final);
    for (const std::string& name : names)
        if (!ours.count(name) && isNumberedName(name, prefix, suffix))
            folder.remove(name);
}

bool outputFolder::finish(const std::string& marker, const std::string& stalePrefix,
                          const std::string& staleSuffix)
{
    if (!problem.empty() || !commit(marker)) {
        abandon();
        reportProblem(dir.string(), problem);
        return false;
    }
    removeStale(stalePrefix, staleSuffix);
    return true;
}
