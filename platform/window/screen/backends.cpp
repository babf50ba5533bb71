// The table of screen backends in order of preference: those added by
// addScreenBackend (the desktop window, from platform_desktop) first, then
// the headless screen, the fallback where no display is available, or
// chosen by name.
#include "platform/headless/headlessBackend.h"
#include "platform/window/screen/screen.h"

namespace {

// Filled before main by static initialisers, read afterwards.
std::vector<const screenBackend*>& addedBackends()
{
    static std::vector<const screenBackend*> backends;
    return backends;
}

} // namespace

void addScreenBackend(const screenBackend* backend) { addedBackends().push_back(backend); }

std::vector<screenBackendEntry> screenBackends()
{
    std::vector<screenBackendEntry> entries;
    for (const screenBackend* backend : addedBackends())
        entries.push_back({backend->name, backend->description, backend});
    entries.push_back({headlessScreenBackend.name, headlessScreenBackend.description, &headlessScreenBackend});
    return entries;
}
