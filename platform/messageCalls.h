// Messages across threads and to the user: MessageBoxW with the hooks that
// decide how a box is shown, and PostMessageW, which needs no window system.
#pragma once

#include "platform/core/messageBox.h"
#include "platform/core/messagePost.h"
