// The platform's plain containers and types: the growable array, the UTF-16
// wide string and the handheld's integer and handle types.
#pragma once

#include "platform/core/winTypes.h"
#include "platform/core/growableArray.h"
#include "platform/core/wideString.h"
