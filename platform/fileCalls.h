// Files: whole-file reading and the handheld's file calls by wide path, and
// the running program's place among the programs installed beside it.
#pragma once

#include "platform/posix/devicePath.h"
#include "platform/posix/fileApi.h"
#include "platform/posix/programFiles.h"
#include "platform/posix/wholeFile.h"
