// gifframes play: the viewer is its own program, gifframes-play, so that
// only it loads the desktop's libraries (SDL2, SDL2_ttf, FreeType) and every
// other command starts at once. This replaces the process with the viewer,
// found beside gifframes in a build tree or under PREFIX/libexec installed,
// and where the program's own folder cannot be told (no /proc), at the
// place the install put it: never through the current folder.
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tools/gifframes/commands.h"

int startPlayViewer(int argc, char** argv)
{
    std::string viewer = findProgramBeside({"gifframes-play", "../libexec/pellandor/gifframes-play"});
    if (viewer.empty() && runningProgramFolder().empty() && isRunnableFile(PELLANDOR_INSTALLED_VIEWER))
        viewer = PELLANDOR_INSTALLED_VIEWER;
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
