// Runs a fuzz target's entry point over files and folders of inputs without
// libFuzzer, so the corpora and regression inputs replay on any compiler.
// Each input is named before it runs and given its verdict after, so a
// crash under CTest names the file that caused it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

enum class replayVerdict { ran, rejected, unreadable };

const char* describe(replayVerdict verdict)
{
    switch (verdict) {
    case replayVerdict::ran:
        return "ok";
    case replayVerdict::rejected:
        return "ok, kept out of the corpus";
    case replayVerdict::unreadable:
        return "cannot be read";
    }
    return "unknown";
}

replayVerdict replayFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return replayVerdict::unreadable;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return replayVerdict::unreadable;
    // A copy of exactly the input's size, so reads past its end are caught.
    uint8_t* exact = new uint8_t[bytes.empty() ? 1 : bytes.size()];
    std::copy(bytes.begin(), bytes.end(), exact);
    int returned = LLVMFuzzerTestOneInput(exact, bytes.size());
    delete[] exact;
    return returned == -1 ? replayVerdict::rejected : replayVerdict::ran;
}

// Names the input, runs it and gives its verdict; the name reaches the
// output before the input runs, whatever then happens. False when the
// input could not be read.
bool replayNamed(const std::filesystem::path& path)
{
    std::printf("replay: %s ... ", path.c_str());
    std::fflush(stdout);
    replayVerdict verdict = replayFile(path);
    std::printf("%s\n", describe(verdict));
    std::fflush(stdout);
    return verdict != replayVerdict::unreadable;
}

} // namespace

int main(int argc, char** argv)
{
    size_t count = 0;
    bool allRead = true;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path arg(argv[i]);
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(arg)) {
            for (auto& entry : std::filesystem::recursive_directory_iterator(arg))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
        } else if (std::filesystem::is_regular_file(arg)) {
            files.push_back(arg);
        } else {
            std::fprintf(stderr, "replay: no such input: %s\n", argv[i]);
            return 2;
        }
        for (const auto& f : files) {
            allRead = replayNamed(f) && allRead;
            ++count;
        }
    }
    std::printf("replayed %zu inputs\n", count);
    return allRead ? 0 : 1;
}
