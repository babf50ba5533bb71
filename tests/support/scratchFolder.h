// A folder for one test process's files, under the system's temporary
// folder and named with the process id: several checkouts run the same
// suites on one machine at once, and fixed names there would collide.
#pragma once

#include <filesystem>
#include <string>

// TMPDIR/pellandorTests-PID/, made on first use; the process's own.
std::filesystem::path scratchFolder();
