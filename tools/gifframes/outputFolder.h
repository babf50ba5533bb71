// An output folder of gifframes written so that a reader never takes a half
// written one for complete: files are staged under ".part" names, renamed in
// staging order once all are written, with the marker document (staged last)
// going in last; on a failure everything staged is removed. A run holds the
// folder's lock from open to its end, so runs into one folder at the same
// time go one after the other and never meet in its staged names. Every file goes
// through a folderWriter, so nothing planted in the folder (a link, a fifo)
// can send the bytes anywhere else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/fileOutput/folderWriter.h"

// prefix + n in three digits or more + suffix ("frame-007.png"): the names
// of the numbered files.
std::string numberedFileName(const std::string& prefix, uint32_t n, const std::string& suffix);
// Whether `name` is prefix + three digits or more + suffix, as
// outputFolder::removeStale knows the numbered files of any run.
bool isNumberedName(const std::string& name, const std::string& prefix, const std::string& suffix);
// Whether `name` is a staged name (".part" at its end).
bool isStagedName(const std::string& name);

struct stagedFile {
    std::string temporary; // written under this name in the folder first
    std::string final;     // renamed to this by commit
};

struct outputFolder {
    std::filesystem::path dir;
    folderWriter folder;
    std::vector<stagedFile> files; // in the order they were staged
    size_t renamed = 0;            // how many of them commit has put in place
    std::string problem;           // the first failure, one line; empty while all is well
    // With standardOutputAllowed set, the folder "-" is standard output:
    // open refuses a terminal; every file written goes there whole, as it
    // is written, one after another (render's frames as one stream of
    // PNGs), with nothing staged, committed or removed.
    bool standardOutputAllowed = false;
    bool streaming = false; // set by open: the files go to standard output
    // The names this kind of run writes: what open removes when an earlier
    // run left it staged (set before open).
    std::function<bool(const std::string& name)> owns;

    explicit outputFolder(std::filesystem::path path) : dir(std::move(path)) { }

    // Makes the folder (its parent must be there) and opens it, never
    // through a link (a trailing slash changes nothing), takes its lock
    // (waiting while another run holds it) and removes what earlier runs
    // left staged under the names it `owns`; when it cannot, sets `problem` ("cannot create the
    // output folder: ...") and returns false.
    bool open();
    // open, reporting a failure as "gifframes: DIR: <problem>".
    bool create();
    // Stages `name` and writes `length` bytes to it (commit puts them on
    // the disk); false, with `problem` set, when the file cannot be
    // written whole.
    bool write(const std::string& name, const void* bytes, size_t length);
    // Flushes every staged file to the disk in one call, removes the old
    // `marker` (until the new one is in place the folder is incomplete),
    // then renames every staged file into place.
    bool commit(const std::string& marker);
    // Removes every staged file: under its temporary name, or under its
    // final one once commit has put it there (the marker is gone by then).
    // An earlier run's files that were not yet replaced stay whole.
    void abandon();
    // Removes files named prefix + three digits or more + suffix that this
    // run did not write: what an earlier run of a longer file left behind.
    void removeStale(const std::string& prefix, const std::string& suffix);

    // What every command does once its files are staged: commits them and
    // removes the stale numbered files, or, after a failure (`problem` set
    // by now or by commit), abandons them and reports the problem in one
    // line. True when the folder is complete.
    bool finish(const std::string& marker, const std::string& stalePrefix, const std::string& staleSuffix);

private:
    bool removeStaged();
    bool writeToStandardOutput(const std::string& name, const void* bytes, size_t length);
};
