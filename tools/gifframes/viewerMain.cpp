// gifframes-play: the desktop viewer behind `gifframes play`, started by
// gifframes with the command's own arguments.
#include "tools/gifframes/commands.h"

int main(int argc, char** argv) { return runPlay(argc, argv); }
