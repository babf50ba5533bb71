// Registers the SDL screen backend ahead of the headless screen, before main
// runs, in every program that links platform_desktop.
#include "platform/sdl/sdlBackend.h"
#include "platform/window/screen/screen.h"

namespace {

[[maybe_unused]] const bool registered = (addScreenBackend(&sdlScreenBackend), true);

} // namespace
