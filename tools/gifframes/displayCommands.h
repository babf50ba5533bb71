// What `render` and `animate`, the gifframes commands that run the display
// layer, share: the --zoom Z and --at X,Y options that place the animation.
#pragma once

#include <cstdint>
#include <string>

struct displayPlacement {
    int32_t zoom = 1;
    int32_t x = 0;
    int32_t y = 0;
};

// When argv[i] is --zoom or --at, takes it and its value into `placement`
// and moves i past both. `taken` tells whether argv[i] was one of them;
// false is returned, with `problem` set, for a missing or bad value.
bool parsePlacementOption(int argc, char** argv, int& i, displayPlacement& placement, bool& taken,
                          std::string& problem);
