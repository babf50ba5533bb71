// Makes the README's screenshots: runs the program in-process on the
// headless screen with the demo animations, lets them run a few ticks of the
// manual clock, and writes the screen as PNG files: the main screen, and the
// About dialog in portrait and in landscape.
//
//     pellandorScreenshots DATA_ROOT OUTPUT_FOLDER
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/program/pellandorShell.h"
#include "platform/headless/headlessBackend.h"
#include "platform/posix/devicePath.h"
#include "tests/app/shellHarness.h"
#include "tools/fileOutput/folderWriter.h"
#include "tools/gifframes/pngWriter.h"

namespace {

bool writeScreen(const std::filesystem::path& path)
{
    screenSnapshot screen = captureScreen();
    std::vector<uint8_t> png;
    std::string problem;
    if (encodeRgbPng(screen.pixels.data(), screen.width, screen.height, screen.width, png, problem)) {
        fileOutcome written = writeWholeFile(path, png.data(), png.size());
        problem = written.ok() ? "" : written.message();
    }
    if (!problem.empty()) {
        std::fprintf(stderr, "could not write %s: %s\n", path.c_str(), problem.c_str());
        return false;
    }
    std::fprintf(stderr, "wrote %s (%dx%d)\n", path.c_str(), screen.width, screen.height);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: pellandorScreenshots DATA_ROOT OUTPUT_FOLDER\n");
        return 2;
    }
    std::filesystem::path output = argv[2];
    std::filesystem::create_directories(output);
    setDataRoot(argv[1]);
    bool ok = true;
    runningShell shell;
    if (!screenMessageBoxes().empty()) {
        std::fprintf(stderr, "pellandorScreenshots: the demo files did not load from %s\n", argv[1]);
        return 1;
    }
    // Frame 5 of both: the star at its largest, the ball in mid-bounce.
    for (int tick = 0; tick < 6; ++tick) {
        shell.tick();
    }
    shell.settle();
    ok = writeScreen(output / "main-portrait.png") && ok;
    shell.control('A');
    ok = writeScreen(output / "about-portrait.png") && ok;
    headlessRotate();
    shell.settle();
    ok = writeScreen(output / "about-landscape.png") && ok;
    shell.clickLabel(u"OK");
    shell.tick();
    shell.settle();
    ok = writeScreen(output / "main-landscape.png") && ok;
    headlessRotate();
    shell.settle();
    shell.control('Q');
    return shell.waitForExit() == 0 && ok ? 0 : 1;
}
