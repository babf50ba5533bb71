// gifgen: writes the demo animations and the benchmark set under a data
// folder, e.g. `gifgen data` from the top of the source tree. The output is
// the same on every run, so the committed files can be rebuilt and compared.
// The render benchmark's inputs and the long animations are too large to
// commit: they are written only when named, e.g. `gifgen /tmp/x render/`.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/fileOutput/folderWriter.h"
#include "tools/gifgen/generators.h"
#include "tools/gifgen/hostileStreams.h"

namespace {

struct outputFile {
    const char* path; // under the data folder
    std::function<std::vector<uint8_t>()> make;
    bool onDemand = false; // written only when NAME picks it, never committed
};

const std::vector<outputFile>& outputs()
{
    static const std::vector<outputFile> files = {
        {"Pellandor/forGif.GIF", makeBouncingBall},
        {"Pellandor/forGif3.GIF", makeTwinklingStar},
        {"bench/photo-100k.gif", [] { return makePhoto(384, 260, 11); }},
        {"bench/photo-1m.gif", [] { return makePhoto(1200, 840, 12); }},
        {"bench/flat-1m.gif", [] { return makeFlat(1280, 800, 21); }},
        {"bench/bw-small.gif", [] { return makeBlackAndWhite(320, 240, 31); }},
        {"bench/anim-320x240.gif", [] { return makeBallsAnimation(320, 240, 40, 41); }},
        {"bench/anim-640x480.gif", [] { return makeCountrysideAnimation(640, 480, 30, 51); }},
        {"bench/anim-bw-800x600.gif", [] { return makeMazeAnimation(800, 600, 40, 61); }},
        {"bench/sprites-400x300.gif", [] { return makeSprites(400, 300, 61, 71); }},
        {"bench/ffmpeg-640x480.gif", [] { return makeFullScreenAnimation(640, 480, 60, 81, false); }},
        {"bench/ffmpeg-interlaced-480x360.gif", [] { return makeFullScreenAnimation(480, 360, 40, 91, true); }},
        // Only the standard rules read these whole: GIF87a, or more than 128 blocks.
        {"bench/standard/still-87a-640x480.gif", [] { return makePhoto(640, 480, 81, "GIF87a"); }},
        {"bench/standard/screen-recording-1280x720.gif", [] { return makeScreenRecording(1280, 720, 320, 91); }},
        {"bench/standard/dashboard-1000-800x600.gif", [] { return makeDashboard(800, 600, 1000, 101); }},
        // The long animations of the parallel load's figures (peerBench writes them in its build folder).
        {"long/screen-scroll-330-1280x720.gif", [] { return makeScrollingRecording(1280, 720, 330, 111); }, true},
        {"long/dashboard-charts-1000-800x600.gif", [] { return makeStripChartDashboard(800, 600, 1000, 121); },
         true},
        {"long/landscape-pan-60-960x540.gif", [] { return makeLandscapePan(960, 540, 60, 131); }, true},
        // The inputs of bench/render.sh.
        {"render/screen-recording-330-1280x720.gif", [] { return makeScreenRecording(1280, 720, 330, 91); }, true},
        {"render/counter-100000-180x64.gif", [] { return makeCounter(180, 64, 100000); }, true},
    };
    return files;
}

// gifgen --hostile DIR: every hostile stream as DIR/NAME.gif.
int writeHostile(const std::filesystem::path& dir)
{
    for (const hostileStream& s : hostileStreams()) {
        const std::vector<uint8_t> bytes = s.make();
        const std::filesystem::path path = dir / (std::string(s.name) + ".gif");
        const fileOutcome outcome = writeWholeFile(path, bytes.data(), bytes.size());
        if (!outcome.ok()) {
            std::fprintf(stderr, "gifgen: %s: %s\n", path.c_str(), outcome.message().c_str());
            return 1;
        }
        std::printf("%-20s %9zu bytes  %s\n", s.name, bytes.size(), s.what);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--hostile") == 0)
        return writeHostile(argv[2]);
    if (argc < 2 || argc > 3 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: gifgen DATA_DIR [NAME]\n  writes");
        for (const outputFile& f : outputs())
            std::fprintf(stderr, " %s", f.path);
        std::fprintf(stderr,
                     "\n  under DATA_DIR; NAME writes only the files whose path contains it (the render/ and\n"
                     "  long/ files are written only when named)\n");
        return 2;
    }
    std::filesystem::path root = argv[1];
    int written = 0;
    for (const outputFile& f : outputs()) {
        if (argc == 3 ? !std::strstr(f.path, argv[2]) : f.onDemand)
            continue;
        std::vector<uint8_t> bytes = f.make();
        // Made new beside the old file and renamed onto it: a link planted
        // under the name is replaced, never written through.
        fileOutcome outcome = writeWholeFile(root / f.path, bytes.data(), bytes.size());
        if (!outcome.ok()) {
            std::fprintf(stderr, "gifgen: %s: %s\n", (root / f.path).c_str(), outcome.message().c_str());
            return 1;
        }
        std::printf("%-46s %9zu bytes\n", f.path, bytes.size());
        ++written;
    }
    if (!written) {
        std::fprintf(stderr, "gifgen: no file matches %s\n", argv[2]);
        return 2;
    }
    return 0;
}
