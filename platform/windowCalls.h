// Windows and messages: window classes and procedures, the message loop,
// painting, dialogs and controls, the shell and the screen the host program
// starts on. Only the host program and the viewer reach it.
#pragma once

#include "platform/window/window.h"
#include "platform/window/shell/shell.h"
#include "platform/window/screen/screen.h"
#include "platform/window/controls/dialogTemplate.h"
