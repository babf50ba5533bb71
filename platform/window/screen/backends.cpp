// The one place that knows every screen backend: a table in order of
// preference. The desktop window comes first; the headless screen is the
// fallback where no display is available, or chosen by name.
#include "platform/headless/headlessBackend.h"
#include "platform/window/screen/screen.h"
#if PELLANDOR_HAVE_SDL_BACKEND
#include "platform/sdl/sdlBackend.h"
#endif

std::vector<screenBackendEntry> screenBackends()
{
    return {
#if PELLANDOR_HAVE_SDL_BACKEND
        {sdlScreenBackend.name, sdlScreenBackend.description, &sdlScreenBackend},
#endif
        {headlessScreenBackend.name, headlessScreenBackend.description, &headlessScreenBackend},
    };
}
