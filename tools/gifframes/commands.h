// The subcommands of gifframes. Each lives in its own file and takes the
// arguments from its own name on (argv[0] is the subcommand). To add one:
// write fooCommand.cpp with `int runFoo(int argc, char** argv)`, declare it
// here, add one line to the table in main.cpp and the file to CMakeLists.txt.
//
// Exit status of every command: 0 on success, 1 when the file did not load
// (or output could not be written), 2 on bad usage.
#pragma once

#include <string>

int runInfo(int argc, char** argv);
int runIndices(int argc, char** argv);
int runBench(int argc, char** argv);
int runRender(int argc, char** argv);
int runAnimate(int argc, char** argv);
// The viewer, in the program gifframes-play (see playLauncher.cpp).
int runPlay(int argc, char** argv);
// gifframes play: becomes gifframes-play with the same arguments.
int startPlayViewer(int argc, char** argv);

// Writes "usage: gifframes <usageLine>" to standard error and returns 2.
int usageError(const char* usageLine);
// Writes "gifframes: <subject>: <problem>" to standard error.
void reportProblem(const std::string& subject, const std::string& problem);
// The same for a warning (the file is still used): nothing under -q.
void reportWarning(const std::string& subject, const std::string& warning);

// -q/--quiet: warnings, the component's messages and progress lines are
// not written; errors still are.
void setQuietRun(bool quiet);
bool quietRun();
