// Inside the resource loaders: a registered .res image and its index of
// entries (type, name, language, where the data lies), and the look-ups the
// typed loaders build on.
#pragma once

#include <memory>
#include <vector>

#include "platform/resources/resourceBytes.h"
#include "platform/resources/resources.h"

struct resourceEntry {
    resourceName type;
    resourceName name;
    uint16_t language = 0;
    size_t dataOffset = 0;
    size_t dataSize = 0;
};

struct resourceModule {
    virtual ~resourceModule() = default;
    resourceBytes image;
    std::vector<resourceEntry> entries; // in image order, the leading empty entry left out
};

// Indexes a .res image: the leading empty entry, then entries each holding
// data size, header size, type, name, (padding to 4,) data version, memory
// flags, language, version and characteristics, the data, padding to 4.
// False, with `entries` unspecified, when any entry does not fit or is not
// well formed.
bool indexResourceImage(const resourceBytes& image, std::vector<resourceEntry>* entries);

std::shared_ptr<resourceModule> findResourceModule(HINSTANCE instance);

// The data of resource (name, type) in the module, with the language chosen
// as FindResourceW does. `module` keeps the image's owner alive meanwhile.
bool findResourceBytes(HINSTANCE instance, LPCWSTR name, LPCWSTR type, resourceBytes* bytes,
                       std::shared_ptr<resourceModule>* module);
