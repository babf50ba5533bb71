// SDL key codes to the handheld's virtual-key codes.
#pragma once

#include <SDL.h>

#include <cstdint>

// The virtual key for an SDL key, 0 when the handheld has none for it.
uint32_t sdlVirtualKey(SDL_Keycode key);
