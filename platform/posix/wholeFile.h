// Whole-file reading by host path, for every reader of GIF files (the GIF
// layer's loadFile, the library's loadAnimation, the command-line tools):
// only a regular file is read, never more than the caller's limit, and
// nothing blocks on what is not a file. The descriptor is opened without
// blocking and checked with fstat, so what is checked is what is read; a
// folder, fifo, device or socket is a failure with its reason, as are a file
// past the limit and a buffer that cannot be had.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

enum class wholeFileStatus : uint8_t {
    read,       // the whole file is in the buffer
    cannotOpen, // missing, not permitted, a socket...: `error` says which
    notRegular, // a folder, fifo or device: `kind` says which
    tooLarge,   // more bytes than the limit; nothing was read
    noBuffer,   // the caller's buffer could not be had (out of memory)
    readFailed, // a read failed, or the file shrank while it was read
};

struct wholeFileOutcome {
    wholeFileStatus status = wholeFileStatus::cannotOpen;
    uint64_t size = 0;     // the file's size as fstat gave it (the bytes read when status is read)
    int error = 0;         // errno of the failed call, when there was one
    const char* kind = ""; // for notRegular: "a directory", "a fifo", "a device", "a socket"

    bool ok() const { return status == wholeFileStatus::read; }
    // One line for a person: "no such file", "is a directory, not a file",
    // "larger than the limit of N bytes (M bytes)", ...
    std::string problem(uint64_t limit) const;
};

// Reads the regular file at `hostPath` whole: `buffer(size)` is asked once
// for room for its `size` bytes (size may be 0; null means no memory), and
// the file is read into it. The buffer stays the caller's whatever the outcome.
wholeFileOutcome readWholeFile(const std::string& hostPath, uint64_t limit,
                               const std::function<uint8_t*(uint64_t size)>& buffer);
