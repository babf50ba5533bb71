// Staging, committing and abandoning the files of a gifframes output folder
// (see outputFolder.h), shared by `indices` and `render`.
#include "tools/gifframes/outputFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "tools/gifframes/commands.h"

namespace fs = std::filesystem;

namespace {

bool isNumberedName(const std::string& name, const std::string& prefix, const std::string& suffix)
{
    if (name.size() != prefix.size() + 3 + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(prefix.size() + 3, suffix.size(), suffix) != 0)
        return false;
    for (size_t i = prefix.size(); i < prefix.size() + 3; ++i)
        if (name[i] < '0' || name[i] > '9')
            return false;
    return true;
}

} // namespace

std::string numberedFileName(const std::string& prefix, uint32_t n, const std::string& suffix)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03u", unsigned(n));
    return prefix + digits + suffix;
}

bool outputFolder::create()
{
    std::error_code error;
    fs::create_directories(dir, error);
    if (error || !fs::is_directory(dir)) {
        reportProblem(dir.string(), "cannot create the output folder: " +
                                        (error ? error.message() : std::string("not a folder")));
        return false;
    }
    return true;
}

fs::path outputFolder::stage(const std::string& name)
{
    files.push_back({dir / (name + ".part"), dir / name});
    return files.back().temporary;
}

bool outputFolder::write(const std::string& name, const void* bytes, size_t length)
{
    const fs::path path = stage(name);
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out && length)
        out.write(static_cast<const char*>(bytes), std::streamsize(length));
    out.close();
    if (!out) {
        problem = "cannot write " + path.filename().string() + ": " + (errno ? std::strerror(errno) : "write failed");
        return false;
    }
    return true;
}

bool outputFolder::commit(const std::string& marker)
{
    std::error_code error;
    fs::remove(dir / marker, error);
    for (const stagedFile& f : files) {
        fs::rename(f.temporary, f.final, error);
        if (error) {
            problem = "cannot rename " + f.temporary.filename().string() + ": " + error.message();
            return false;
        }
    }
    return true;
}

void outputFolder::abandon()
{
    std::error_code ignored;
    for (const stagedFile& f : files) {
        fs::remove(f.temporary, ignored);
        fs::remove(f.final, ignored);
    }
}

void outputFolder::removeStale(const std::string& prefix, const std::string& suffix)
{
    std::error_code error;
    std::vector<fs::path> stale; // removed after the walk, which then sees the folder unchanged
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
        std::string name = entry.path().filename().string();
        bool ours = false;
        for (const stagedFile& f : files)
            ours = ours || f.final.filename() == name;
        if (!ours && isNumberedName(name, prefix, suffix))
            stale.push_back(entry.path());
    }
    for (const fs::path& path : stale)
        fs::remove(path, error);
}

bool outputFolder::finish(const std::string& marker, const std::string& stalePrefix, const std::string& staleSuffix)
{
    if (!problem.empty() || !commit(marker)) {
        abandon();
        reportProblem(dir.string(), problem);
        return false;
    }
    removeStale(stalePrefix, staleSuffix);
    return true;
}
