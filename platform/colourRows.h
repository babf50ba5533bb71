// The colour-row kernel: rows of 8-bit indices turned into 32-bit pixels
// through a colour table, at the widest vectors the processor offers.
#pragma once

#include "platform/pixels/paletteRows.h"
