// Writing files into one folder so that nothing already in it, and nothing
// put there while we write, can send the bytes elsewhere: the folder is
// opened once (never through a link) and every call works relative to its
// descriptor; a file is created new, never through a link, under its own
// name or a staged one, and a staged file is renamed onto its final name,
// which replaces whatever entry was there (a link itself, never its target).
// A fifo in the way is removed, never opened, so nothing blocks on one.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

// What went wrong, as a code a caller can tell apart, and the system's
// reason (an errno value) beside it.
enum class fileError {
    none,
    folderNotMade,   // the folder or one of its parents could not be created
    folderNotOpened, // it is not a folder, or a link, or cannot be opened
    notRemoved,      // an entry in the way (a folder, say) could not be removed
    notCreated,      // the new file could not be created
    notWritten,      // a write fell short or failed
    notSynced,       // the bytes could not be flushed to the disk
    notRenamed,      // the staged file could not take its final name
    notListed,       // the folder's names could not be read
    notLocked,       // the folder's lock could not be taken
};

struct fileOutcome {
    fileError error = fileError::none;
    int systemError = 0; // errno when the call failed; 0 when all is well

    bool ok() const { return error == fileError::none; }
    // "cannot create the file: Permission denied": the error and its reason, one line.
    std::string message() const;
};

class folderWriter {
public:
    folderWriter() = default;
    folderWriter(const folderWriter&) = delete;
    folderWriter& operator=(const folderWriter&) = delete;
    ~folderWriter();

    // Opens `dir` for writing, first making it and its parents when `make`
    // is set. A `dir` that is itself a link is refused.
    fileOutcome open(const std::filesystem::path& dir, bool make);

    // Writes `name` in the folder as a new regular file holding `length`
    // bytes, after removing any entry of that name that is not a folder.
    // With `sync` the bytes reach the disk before the call returns. A file
    // that could not be written whole is removed again.
    fileOutcome writeNew(const std::string& name, const void* bytes, size_t length, bool sync);
    // Renames `from` onto `to`, replacing the entry `to` unless it is a folder.
    fileOutcome rename(const std::string& from, const std::string& to);
    // Removes the entry `name` (a link itself, never its target); one that
    // is not there is no error, a folder is one.
    fileOutcome remove(const std::string& name);
    // Flushes the folder's own entries (the renames) to the disk.
    fileOutcome sync();
    // Flushes every file written in the folder, and whatever else the
    // folder's file system holds unwritten, to the disk in one call: one
    // wait instead of one per file for a folder of many files.
    fileOutcome syncFiles();
    // The names in the folder, "." and ".." left out.
    fileOutcome list(std::vector<std::string>& names);
    // Takes the folder's exclusive lock (flock on its descriptor), waiting
    // while another process holds it; it is given back when the folder is
    // closed, so a run that dies leaves no lock behind.
    fileOutcome lock();

private:
    int descriptor = -1;
};

// Writes `bytes` as the file `path`, made new beside its old self and
// renamed onto it once it is whole and on the disk, with `path`'s folder
// (and its parents) made first. For programs that write one file at a time.
fileOutcome writeWholeFile(const std::filesystem::path& path, const void* bytes, size_t length);

// Makes a new folder that only this user may enter, named `prefix` and six
// random characters, in the system's temporary folder; `made` is its path.
// Files written there cannot meet entries planted by others.
fileOutcome makePrivateFolder(const std::string& prefix, std::filesystem::path& made);
