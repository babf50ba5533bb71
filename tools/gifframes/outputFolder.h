// An output folder of gifframes written so that a reader never takes a half
// written one for complete: files are staged under ".part" names, renamed in
// staging order once all are written, with the marker document (staged last)
// going in last; on a failure everything staged is removed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// prefix + n in three digits or more + suffix ("frame-007.png"): the names
// of the numbered files, as outputFolder::removeStale knows them.
std::string numberedFileName(const std::string& prefix, uint32_t n, const std::string& suffix);

struct stagedFile {
    std::filesystem::path temporary; // written here first
    std::filesystem::path final;     // renamed to this by commit
};

struct outputFolder {
    std::filesystem::path dir;
    std::vector<stagedFile> files; // in the order they were staged
    std::string problem;           // the first failure, one line; empty while all is well

    explicit outputFolder(std::filesystem::path folder) : dir(std::move(folder)) {}
    virtual ~outputFolder() = default;

    // Makes the folder and its parents; when it cannot, reports why
    // ("gifframes: DIR: cannot create the output folder: ...") and returns false.
    bool create();
    // Where to write `name` for now; commit renames it to DIR/name.
    std::filesystem::path stage(const std::string& name);
    // Stages `name` and writes `length` bytes to it; false, with `problem`
    // set, when the file cannot be written whole.
    bool write(const std::string& name, const void* bytes, size_t length);
    // Removes the old `marker` (until the new one is in place the folder is
    // incomplete), then renames every staged file into place.
    bool commit(const std::string& marker);
    // Removes every staged file, under its temporary or its final name.
    void abandon();
    // Removes files named prefix + three digits + suffix that this run did
    // not write: what an earlier run of a longer file left behind.
    void removeStale(const std::string& prefix, const std::string& suffix);

    // What every command does once its files are staged: commits them and
    // removes the stale numbered files, or, after a failure (`problem` set
    // by now or by commit), abandons them and reports the problem in one
    // line. True when the folder is complete.
    bool finish(const std::string& marker, const std::string& stalePrefix, const std::string& staleSuffix);
};
