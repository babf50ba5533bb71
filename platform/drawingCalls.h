// Surfaces and drawing: bitmaps, DIB sections, memory device contexts,
// brushes, fills and copies of the software GDI, under their platform names.
#pragma once

#include "platform/software/gdi.h"
