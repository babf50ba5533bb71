// Resources: the program's embedded resource image, its strings, icons,
// menus, accelerators and dialog templates, under their platform names.
#pragma once

#include "platform/resources/resources.h"
