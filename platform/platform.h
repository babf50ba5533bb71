// Every door of the platform in one header, for the host program, which uses
// them all. Each door (platform/<service>.h) declares one service's calls
// under their platform names; the layers below the host program include only
// the doors they use (gif/: containers, files, messages; frames/: the colour
// rows; display/: drawing, threads and messages), and nothing below it
// reaches the window system. Including a door links nothing: each program
// links the services it uses.
#pragma once

#include "platform/colourRows.h"
#include "platform/containers.h"
#include "platform/drawingCalls.h"
#include "platform/fileCalls.h"
#include "platform/messageCalls.h"
#include "platform/resourceCalls.h"
#include "platform/threadCalls.h"
#include "platform/windowCalls.h"
