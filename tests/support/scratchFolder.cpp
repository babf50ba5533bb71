// The per-process scratch folder of the tests (see scratchFolder.h).
#include "tests/support/scratchFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Made on first use and removed, with whatever is left in it, at exit.
struct processFolder {
    std::filesystem::path path =
        std::filesystem::path(testing::TempDir()) / ("pellandorTests-" + std::to_string(getpid()));
    processFolder() { std::filesystem::create_directories(path); }
    ~processFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

} // namespace

std::filesystem::path scratchFolder()
{
    static processFolder folder;
    std::filesystem::create_directories(folder.path); // again, should a test have removed it
    return folder.path;
}
