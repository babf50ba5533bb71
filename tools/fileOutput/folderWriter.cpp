// The folder writer's system calls (see folderWriter.h): openat, unlinkat,
// renameat, fsync, syncfs and flock on a folder opened by descriptor.
#include "tools/fileOutput/folderWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Reads errno, so it must run before another call can change it, and callers zero errno before the
// system call. A failure that set no errno is reported as EIO, so a failed outcome never carries
// the reason 0.
fileOutcome failed(fileError error) { return {error, errno ? errno : EIO}; }

const char* describe(fileError error)
{
    switch (error) {
    case fileError::none:
        return "no error";
    case fileError::folderNotMade:
        return "cannot create the folder";
    case fileError::folderNotOpened:
        return "cannot open the folder";
    case fileError::notRemoved:
        return "cannot remove what is in the way";
    case fileError::notCreated:
        return "cannot create the file";
    case fileError::notWritten:
        return "cannot write the file";
    case fileError::notSynced:
        return "cannot flush the file to the disk";
    case fileError::notRenamed:
        return "cannot rename the file";
    case fileError::notListed:
        return "cannot read the folder";
    case fileError::notLocked:
        return "cannot lock the folder";
    }
    return "unknown error";
}

// Writes all of `bytes`, across short writes and interruptions.
bool writeAll(int file, const void* bytes, size_t length)
{
    const char* at = static_cast<const char*>(bytes);
    while (length > 0) {
        ssize_t n = ::write(file, at, length);
        // The interrupted call wrote nothing, so the same bytes are tried again.
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes sets no errno; taking it as a failure with EIO keeps the loop from
        // spinning without progress.
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        // After a short write the next one starts behind it: if 4 of 10 bytes were taken, it
        // writes 6 from offset 4.
        at += n;
        length -= size_t(n);
    }
    return true;
}

} // namespace

std::string fileOutcome::message() const
{
    std::string text = describe(error);
    if (!ok() && systemError)
        text += std::string(": ") + std::strerror(systemError);
    return text;
}

folderWriter::~folderWriter()
{
    if (descriptor >= 0)
        ::close(descriptor);
}

fileOutcome folderWriter::open(const std::filesystem::path& dir, bool make)
{
    if (make) {
        std::error_code error;
        std::filesystem::create_directories(dir, error);
        // A folder that already exists is no error here.
        if (error)
            return {fileError::folderNotMade, error.value()};
    }
    errno = 0;
    int opened = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (opened < 0)
        return failed(fileError::folderNotOpened);
    // The old folder is closed only once the new one is open, so a failed open leaves the writer
    // on the folder it had. Closing it also gives back its lock.
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = opened;
    return {};
}

fileOutcome folderWriter::remove(const std::string& name)
{
    errno = 0;
    // The flags of 0 make unlinkat refuse a folder. ENOENT counts as success, so writeNew can call
    // this without looking first.
    if (::unlinkat(descriptor, name.c_str(), 0) != 0 && errno != ENOENT)
        return failed(fileError::notRemoved);
    return {};
}

fileOutcome folderWriter::writeNew(const std::string& name, const void* bytes, size_t length, bool sync)
{
    if (fileOutcome removed = remove(name); !removed.ok())
        return removed;
    errno = 0;
    // O_EXCL: an entry planted after the removal makes this fail, never followed.
    int file = ::openat(descriptor, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (file < 0)
        return failed(fileError::notCreated);
    fileOutcome outcome;
    errno = 0;
    // The flush is tried only after a whole write, so the outcome names the first step that
    // failed.
    if (!writeAll(file, bytes, length))
        outcome = failed(fileError::notWritten);
    else if (sync && ::fsync(file) != 0)
        outcome = failed(fileError::notSynced);
    errno = 0;
    // Some file systems report a failed write only at close, so its result counts too, unless an
    // earlier failure is already recorded.
    if (::close(file) != 0 && outcome.ok())
        outcome = failed(fileError::notWritten);
    // The outcome already holds its errno value, so this call cannot disturb the reason returned.
    if (!outcome.ok())
        ::unlinkat(descriptor, name.c_str(), 0);
    return outcome;
}

fileOutcome folderWriter::rename(const std::string& from, const std::string& to)
{
    errno = 0;
    // Both names are resolved against the same descriptor, and the entry is replaced in one step:
    // a reader finds the old file or the new one.
    if (::renameat(descriptor, from.c_str(), descriptor, to.c_str()) != 0)
        return failed(fileError::notRenamed);
    return {};
}

fileOutcome folderWriter::syncFiles()
{
    errno = 0;
    if (::syncfs(descriptor) != 0)
        return failed(fileError::notSynced);
    return {};
}

fileOutcome folderWriter::sync()
{
    errno = 0;
    // Flushing a file does not flush the folder entry that names it; that takes an fsync of the
    // folder itself.
    if (::fsync(descriptor) != 0)
        return failed(fileError::notSynced);
    return {};
}

fileOutcome folderWriter::list(std::vector<std::string>& names)
{
    // Cleared before anything can fail. If reading stops midway, `names` holds the part read so
    // far, so the outcome must be checked first.
    names.clear();
    errno = 0;
    // The walk has a descriptor of its own, so ours keeps its place.
    int walked = ::openat(descriptor, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // On success the stream owns `walked` and closedir closes it; on failure it is still ours to
    // close.
    DIR* folder = walked >= 0 ? ::fdopendir(walked) : nullptr;
    if (!folder) {
        // Taken before the close below, which could change errno.
        fileOutcome outcome = failed(fileError::notListed);
        if (walked >= 0)
            ::close(walked);
        return outcome;
    }
    errno = 0;
    while (dirent* entry = ::readdir(folder)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
        // readdir gives null both at the end and on an error, and only errno tells them apart. It
        // is zeroed again each round because the string work above may have set it.
        errno = 0;
    }
    fileOutcome outcome = errno ? failed(fileError::notListed) : fileOutcome{};
    ::closedir(folder);
    return outcome;
}

fileOutcome folderWriter::lock()
{
    // A signal can end the wait early with EINTR, and then the wait starts over. The lock belongs
    // to this opened descriptor, so a second folderWriter on the same folder waits as well, even
    // in the same process.
    for (;;) {
        errno = 0;
        if (::flock(descriptor, LOCK_EX) == 0)
            return {};
        if (errno != EINTR)
            return failed(fileError::notLocked);
    }
}

fileOutcome writeWholeFile(const std::filesystem::path& path, const void* bytes, size_t length)
{
    folderWriter folder;
    // A bare name such as "a.gif" has no parent and goes to the current folder; "out/a.gif" is
    // staged as "a.gif.tmp" in "out".
    std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    if (fileOutcome opened = folder.open(dir, true); !opened.ok())
        return opened;
    const std::string name = path.filename().string();
    const std::string staged = name + ".tmp";
    // The order matters: the bytes are flushed before the rename, so the final name never stands
    // for contents that are not yet on the disk.
    fileOutcome outcome = folder.writeNew(staged, bytes, length, true);
    if (outcome.ok())
        outcome = folder.rename(staged, name);
    if (!outcome.ok()) {
        // The result of this clean-up is dropped, so the caller learns why the write or the rename
        // failed.
        folder.remove(staged);
        return outcome;
    }
    // A failure here comes after the rename: the new file already has its final name, but the
    // rename may not outlast a crash.
    return folder.sync();
}

fileOutcome makePrivateFolder(const std::string& prefix, std::filesystem::path& made)
{
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / (prefix + "XXXXXX")).string();
    if (error)
        return {fileError::folderNotMade, error.value()};
    errno = 0;
    // mkdtemp overwrites the six X characters in place, so `pattern` holds the real path
    // afterwards. `made` is set only on success.
    if (!::mkdtemp(pattern.data())) // mode 0700
        return failed(fileError::folderNotMade);
    made = pattern;
    return {};
}
