// The one header through which gif/, display/ and app/ reach the platform:
// every call under its platform name, and the screen and dialog-template
// services the host program starts and lays out with. Each service declares
// its calls in a header of its own folder; this file only gathers them.
// Including it links nothing: each program links the services it uses.
#pragma once

#include "platform/core/growableArray.h"
#include "platform/core/kernelHandles.h"
#include "platform/core/messageBox.h"
#include "platform/core/messagePost.h"
#include "platform/core/paletteRows.h"
#include "platform/core/wideString.h"
#include "platform/core/winTypes.h"
#include "platform/posix/fileApi.h"
#include "platform/posix/programFiles.h"
#include "platform/software/gdi.h"
#include "platform/software/threads.h"
#include "platform/window/window.h"
#include "platform/resources/resources.h"
#include "platform/window/shell/shell.h"
#include "platform/window/screen/screen.h"
#include "platform/window/controls/dialogTemplate.h"
