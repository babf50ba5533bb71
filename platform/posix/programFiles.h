// The running program's place on this machine and the programs installed
// beside it: how one executable finds, and becomes, a companion program.
#pragma once

#include <string>
#include <vector>

// The folder of the running program's executable; "" when it cannot be told
// (no /proc): never the current folder, which anyone may have chosen.
std::string runningProgramFolder();

// The first of `candidates`, paths relative to the running program's folder,
// that names an executable file: its full path, or "" when none does (or the
// program's folder cannot be told).
std::string findProgramBeside(const std::vector<std::string>& candidates);

// Whether `path` names a regular file this process may run.
bool isRunnableFile(const std::string& path);

// The first of `candidates`, paths relative to the running program's folder,
// that names a folder: its full path, or "" when none does.
std::string findFolderBeside(const std::vector<std::string>& candidates);

// Replaces this process with `program`, run with `arguments` (arguments[0]
// being the name it sees itself called by). Returns only when that failed,
// with the reason.
std::string replaceProcess(const std::string& program, const std::vector<std::string>& arguments);
