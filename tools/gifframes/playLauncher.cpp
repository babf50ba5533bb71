// gifframes play: the viewer is its own program, gifframes-play, so that
// only it loads the desktop's libraries (SDL2, SDL2_ttf, FreeType) and every
// other command starts at once. This replaces the process with the viewer,
// found beside gifframes in a build tree or under PREFIX/libexec installed.
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tools/gifframes/commands.h"

int startPlayViewer(int argc, char** argv)
{
    const std::string viewer = findProgramBeside({"gifframes-play", "../libexec/pellandor/gifframes-play"});
    if (viewer.empty()) {
        reportProblem("play", "the viewer gifframes-play is not installed beside gifframes");
        return 1;
    }
    std::vector<std::string> arguments(argv, argv + argc);
    // The viewer is started by the name the user called, which is what the
    // desktop shows it as.
    arguments[0] = "gifframes";
    reportProblem("play", "could not start " + viewer + ": " + replaceProcess(viewer, arguments));
    return 1;
}
