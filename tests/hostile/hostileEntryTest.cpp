// Every hostile input through every entry point, under both rule sets: the
// library API (hostileProbe) and the gifframes commands, each run in a
// child process whose exit, last message and peak memory (getrusage's
// ru_maxrss) are checked. The peak is checked against the promise that no
// call and no command takes 1 GiB; the budgets themselves are measured in
// the benchmarks and memprobe. A child that has not ended after two minutes
// is killed and counted as blocked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "tests/hostile/hostileInputs.h"
#include "tests/support/scratchFolder.h"
#include "tools/fileOutput/folderWriter.h"

namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

struct childRun {
    int status = -1; // the exit status; -1 when it was killed or did not end
    bool blocked = false;
    uint64_t peakBytes = 0;
    std::string lastError; // the last line it wrote to standard error
};

std::string lastLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty())
            last = line;
    return last;
}

// `output`, when given, is handed the child's standard output as it comes
// (through a pipe, never held whole); else it goes to /dev/null.
childRun runChild(const std::vector<std::string>& arguments, const fs::path& scratch,
                  const std::function<void(std::string_view)>& output = {})
{
    childRun run;
    const fs::path errors = scratch / "stderr.txt";
    int pipeEnds[2] = {-1, -1};
    if (output && ::pipe(pipeEnds) != 0)
        return run;
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = output ? pipeEnds[1] : ::open("/dev/null", O_WRONLY);
        const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(err, 2);
        std::vector<char*> argv;
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (output) {
        ::close(pipeEnds[1]);
        char chunk[1 << 16];
        for (ssize_t got; child > 0 && (got = ::read(pipeEnds[0], chunk, sizeof chunk)) != 0;)
            if (got > 0)
                output(std::string_view(chunk, size_t(got)));
            else if (errno != EINTR)
                break;
        ::close(pipeEnds[0]);
    }
    if (child < 0)
        return run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t ended = ::wait4(child, &status, WNOHANG, &usage);
        if (ended == child)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::wait4(child, &status, 0, &usage);
            run.blocked = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!run.blocked && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.peakBytes = uint64_t(usage.ru_maxrss) * 1024;
    run.lastError = lastLine(errors);
    return run;
}

// One entry point: the arguments before and after the input's path.
struct entryPoint {
    const char* name;
    std::vector<std::string> (*arguments)(const std::string& path, const std::string& rules,
                                          const fs::path& scratch);
};

const entryPoint entryPoints[] = {
    {"api",
     [](const std::string& path, const std::string& rules, const fs::path&) {
         return std::vector<std::string>{HOSTILE_PROBE_PATH, rules, path};
     }},
    {"info",
     [](const std::string& path, const std::string& rules, const fs::path&) {
         return std::vector<std::string>{GIFFRAMES_PATH, "info", path, "--rules", rules};
     }},
    {"render",
     [](const std::string& path, const std::string& rules, const fs::path& scratch) {
         return std::vector<std::string>{GIFFRAMES_PATH, "render", path, (scratch / "frames").string(),
                                         "--rules",      rules};
     }},
    {"animate", [](const std::string& path, const std::string& rules, const fs::path&) {
         return std::vector<std::string>{GIFFRAMES_PATH, "animate", path, "--ticks", "2", "--rules", rules};
     }}};

// What one input gives on each entry point under one rule set: the exit
// status (0 loaded, 1 refused) and, when refused, what the last message holds.
struct expected {
    int status;
    const char* says;
};

struct hostileCase {
    const char* input; // a hostile stream's name, or a path's
    const char* rules;
    expected api, info, render, animate;
};

constexpr expected loads = {0, ""};
// Not run: the commands read a named fifo as a pipe and wait for its writer.
constexpr expected waitsForAWriter = {-2, ""};

// clang-format off
const hostileCase cases[] = {
    {"run-65535", "standard", {1, "limit pixelsPerFrame"}, {1, "limit pixelsPerImage"},
     {1, "passes the limit of 67108864 pixels"}, {1, "passes the limit of 67108864 pixels"}},
    {"run-65535", "classic", {1, "limit pixelsPerFrame"}, {1, "limit pixelsPerImage"},
     {1, "passes the limit of 67108864 pixels"}, {1, "passes the limit of 67108864 pixels"}},
    {"run-8192", "standard", loads, loads, loads, loads},
    {"run-8192", "classic", {1, "limit heldBytes"}, loads, {1, "limit outputBytes"}, {1, "limit outputBytes"}},
    {"classic-bomb", "standard", {1, "limit decodedPixels"}, {1, "limit decodedPixels"},
     {1, "limit decodedPixels"}, loads},
    {"classic-bomb", "classic", {1, "limit decodedPixels"}, {1, "limit outputBytes"}, {1, "limit outputBytes"},
     {1, "Could not load gif."}},
    {"million-images", "standard", {1, "limit images"}, {1, "limit images (65536) passed"},
     {1, "(--max-images)"}, loads},
    {"million-images", "classic", loads, loads, loads, loads},
    {"stray-byte", "standard", loads, loads, loads, loads},
    {"stray-byte", "classic", {1, "limit decodedBytes"}, loads, {1, "limit outputBytes"}, {1, "limit outputBytes"}},
    {"empty-screen", "classic", {1, "the classic rules build no frame on it"}, loads,
     {1, "no frame could be built on a logical screen of 0 x 5 pixels"}, loads},
    {"folder", "standard", {1, "is a directory, not a file"}, {1, "is a directory"}, {1, "is a directory"},
     {1, "is a directory"}},
    {"folder", "classic", {1, "is a directory, not a file"}, {1, "is a directory"}, {1, "is a directory"},
     {1, "is a directory"}},
    {"fifo", "standard", {1, "is a fifo, not a file"}, waitsForAWriter, waitsForAWriter, waitsForAWriter},
    {"fifo", "classic", {1, "is a fifo, not a file"}, waitsForAWriter, waitsForAWriter, waitsForAWriter},
    {"dev-zero", "standard", {1, "is a device, not a file"}, {1, "too large"}, {1, "too large"}, {1, "too large"}},
    {"dev-zero", "classic", {1, "is a device, not a file"}, {1, "too large"}, {1, "too large"}, {1, "too large"}},
    {"socket", "standard", {1, "is a socket, not a file"}, {1, "is a socket"}, {1, "is a socket"},
     {1, "is a socket"}},
    {"socket", "classic", {1, "is a socket, not a file"}, {1, "is a socket"}, {1, "is a socket"},
     {1, "is a socket"}},
};
// clang-format on

class hostileEntries : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = new fs::path(scratchFolder() / "hostile");
        fs::create_directories(*folder);
        for (const hostileStream& s : hostileStreams()) {
            const std::vector<uint8_t> bytes = s.make();
            const fs::path path = *folder / (std::string(s.name) + ".gif");
            ASSERT_TRUE(writeWholeFile(path, bytes.data(), bytes.size()).ok()) << path;
            paths[s.name] = path;
        }
        for (const hostilePath& p : makeHostilePaths(*folder / "paths"))
            paths[p.name] = p.path;
    }
    static void TearDownTestSuite()
    {
        std::error_code ignored;
        fs::remove_all(*folder, ignored);
        delete folder;
    }
    static fs::path* folder;
    static std::map<std::string, fs::path> paths;
};

fs::path* hostileEntries::folder = nullptr;
std::map<std::string, fs::path> hostileEntries::paths;

} // namespace

TEST_F(hostileEntries, eachEntryPointRefusesOrLoadsWithinAGibibyteAndSaysWhy)
{
    const fs::path scratch = *folder / "runs";
    fs::create_directories(scratch);
    for (const hostileCase& c : cases) {
        ASSERT_TRUE(paths.count(c.input)) << c.input;
        const expected* wants[] = {&c.api, &c.info, &c.render, &c.animate};
        for (size_t e = 0; e < std::size(entryPoints); ++e) {
            const entryPoint& entry = entryPoints[e];
            if (wants[e]->status == waitsForAWriter.status)
                continue;
            SCOPED_TRACE(std::string(c.input) + " through " + entry.name + " under " + c.rules);
            std::error_code ignored;
            fs::remove_all(scratch / "frames", ignored);
            const childRun run = runChild(entry.arguments(paths[c.input].string(), c.rules, scratch), scratch);
            EXPECT_FALSE(run.blocked);
            EXPECT_EQ(run.status, wants[e]->status) << run.lastError;
            if (wants[e]->status != 0) {
                EXPECT_NE(run.lastError.find(wants[e]->says), std::string::npos) << run.lastError;
            }
            if (!sanitized) {
                EXPECT_LT(run.peakBytes, uint64_t(1) << 30);
            }
        }
    }
}

// Each --max-... option stops a file past it, and the message names the
// option; a file within every limit loads; a limit that is no number is bad usage.
TEST_F(hostileEntries, eachLimitOptionStopsTheFileAndIsNamed)
{
    const fs::path scratch = *folder / "options";
    fs::create_directories(scratch);
    const fs::path stray = *folder / "stray-byte-4.gif";
    {
        const std::vector<uint8_t> bytes =
            strayByteStream(4); // a 4 x 4 screen; one image, or 64 of a pixel each under classic
        ASSERT_TRUE(writeWholeFile(stray, bytes.data(), bytes.size()).ok());
    }
    struct optionCase {
        const char* rules;
        std::vector<std::string> options;
        int status;
        const char* says;
    };
    const optionCase optionCases[] = {
        {"standard", {}, 0, ""},
        {"classic", {}, 0, ""},
        {"standard", {"--max-file-bytes", "100"}, 1, "more than 100 bytes"},
        {"classic", {"--max-images", "10"}, 1, "limit images (10) passed: more than 10 images (--max-images)"},
        {"standard", {"--max-image-pixels", "1"}, 0, ""},
        {"classic", {"--max-output-bytes", "100"}, 1, "(--max-output-bytes)"},
        {"standard", {"--max-images", "0"}, 2, "--max-images"},
        {"standard", {"--max-pixels", "lots"}, 2, "--max-pixels"},
    };
    for (const optionCase& c : optionCases) {
        for (const char* command : {"info", "render"}) {
            std::vector<std::string> arguments = {GIFFRAMES_PATH, command, stray.string()};
            if (std::string(command) == "render")
                arguments.push_back((scratch / "frames").string());
            arguments.insert(arguments.end(), {"--rules", c.rules});
            arguments.insert(arguments.end(), c.options.begin(), c.options.end());
            SCOPED_TRACE(testing::PrintToString(arguments));
            std::error_code ignored;
            fs::remove_all(scratch / "frames", ignored);
            const childRun run = runChild(arguments, scratch);
            EXPECT_EQ(run.status, c.status) << run.lastError;
            if (c.status != 0) {
                // A usage error ends with the usage line: the reason is the line before it.
                std::ifstream in(scratch / "stderr.txt");
                std::stringstream all;
                all << in.rdbuf();
                EXPECT_NE(all.str().find(c.says), std::string::npos) << all.str();
            }
        }
    }
}

namespace {

// Occurrences of `word` in a text given piece by piece.
class wordCounter {
public:
    explicit wordCounter(std::string word) : word(std::move(word)) { }
    void add(std::string_view piece)
    {
        // The end of the last piece, so that a word split between two is counted.
        std::string text = tail + std::string(piece);
        for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size()))
            ++count;
        const size_t keep = std::min(text.size(), word.size() - 1);
        tail = text.substr(text.size() - keep);
    }
    uint64_t count = 0;

private:
    std::string word;
    std::string tail;
};

// The peak peakProbe read for its child, from the last line it wrote; 0 when there is none.
uint64_t probedPeakBytes(const childRun& run)
{
    unsigned long kib = 0;
    return std::sscanf(run.lastError.c_str(), "peak %lu KiB", &kib) == 1 ? uint64_t(kib) << 10 : 0;
}

// The sanitizers' options for the children of one test: AddressSanitizer
// then gives freed memory back at once instead of keeping a quarantine of
// up to 256 MiB, so a child's peak is what it holds.
class childSanitizerOptions {
public:
    childSanitizerOptions()
    {
        const char* given = std::getenv("ASAN_OPTIONS");
        if (given)
            saved = given;
        const std::string options = (given ? saved + ":" : "") + "quarantine_size_mb=0";
        ::setenv("ASAN_OPTIONS", options.c_str(), 1);
        hadOptions = given != nullptr;
    }
    ~childSanitizerOptions()
    {
        if (hadOptions)
            ::setenv("ASAN_OPTIONS", saved.c_str(), 1);
        else
            ::unsetenv("ASAN_OPTIONS");
    }

private:
    std::string saved;
    bool hadOptions = false;
};

} // namespace

// info describes a file of a million one-pixel images in flat memory: each
// image summarised as it is read and written out, none held, under every
// rule set and in both of info's forms. The peak is read through peakProbe,
// so that it is info's own (about the file's 15 MB and a few more), where
// holding the images took 1.4 GB. Under the sanitizers, which make the walk
// slow, a tenth of the images: holding them would still take over 140 MiB.
TEST_F(hostileEntries, infoOnAMillionImagesKeepsItsMemoryFlat)
{
    const fs::path scratch = *folder / "flat";
    fs::create_directories(scratch);
    const uint32_t images = sanitized ? 100000 : 1000000;
    fs::path file = paths["million-images"];
    if (sanitized) {
        file = scratch / "many-images.gif";
        const std::vector<uint8_t> bytes = onePixelImages(images);
        ASSERT_TRUE(writeWholeFile(file, bytes.data(), bytes.size()).ok());
    }
    struct flatCase {
        const char* rules;
        bool lines;
        uint64_t described; // images in the document
    };
    // The classic walk stops after its 128 blocks, each an image here.
    const flatCase flatCases[] = {{"standard", false, images}, {"gif89a", true, images}, {"classic", false, 128}};
    const childSanitizerOptions sanitizerOptions;
    for (const flatCase& c : flatCases) {
        std::vector<std::string> arguments = {PEAK_PROBE_PATH, GIFFRAMES_PATH, "info",         file.string(),
                                              "--rules",       c.rules,        "--max-images", "2000000"};
        if (c.lines)
            arguments.push_back("--lines");
        SCOPED_TRACE(testing::PrintToString(arguments));
        // Every image object has one "minimumCodeSize" member, in either form.
        wordCounter described("\"minimumCodeSize\"");
        const childRun run = runChild(arguments, scratch, [&](std::string_view text) { described.add(text); });
        EXPECT_EQ(run.status, 0) << run.lastError;
        EXPECT_EQ(described.count, c.described);
        const uint64_t peak = probedPeakBytes(run);
        EXPECT_GT(peak, 0u) << run.lastError;
        EXPECT_LT(peak, uint64_t(64) << 20);
    }
}
