// Fuzz target: an arbitrary .res image registered as a resource module, then
// every loader the program uses (strings, accelerators, icons, bitmaps,
// menus, the menu bar, dialog templates) run over it. Only memory safety and
// leaks are judged; a malformed image may be refused or partly served.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/resources/resources.h"
#include "tests/resources/exerciseResourceLoaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The module reads the image in place for as long as it is registered;
    // an exact-size copy keeps reads past the end visible to the sanitizer.
    std::vector<unsigned char> image(data, data + size);
    HINSTANCE instance = registerResourceModule(image.data(), image.size());
    if (instance) {
        exerciseEveryLoader(instance);
        unregisterResourceModule(instance);
    }
    return 0;
}
