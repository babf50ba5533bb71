// The module table and the raw resource calls: registering a .res image,
// indexing it once, and finding, loading and sizing its entries.
#include "platform/resources/resourceModule.h"

#include "platform/resources/resourceHandles.h"

namespace {

// The table is built on the first call, so it is ready however early a module is registered.
resourceHandleTable<resourceModule>& modules()
{
    static resourceHandleTable<resourceModule> table(moduleHandleTag);
    return table;
}

// Reads one entry's header at `offset`; *next is where the next entry
// starts (or the image's end when the last entry's padding is missing).
bool readEntry(const resourceBytes& image, size_t offset, resourceEntry* entry, size_t* next)
{
    uint32_t dataSize = 0, headerSize = 0;
    if (!image.read32(offset, &dataSize) || !image.read32(offset + 4, &headerSize))
        return false;
    if (!image.has(offset, headerSize))
        return false;
    // Type and name are read through a view of the header alone, so a string without its
    // terminator fails at the header's end instead of running on into the data.
    resourceBytes header{image.data + offset, headerSize};
    size_t at = 8;
    if (!entry->type.read(header, at, &at) || !entry->name.read(header, at, &at))
        return false;
    // With an ordinal type and name, 4 bytes each, `at` goes 8, 12, 16; the language is then at 22
    // and the header takes 32 bytes.
    at = alignTo4(at);
    // data version (32), memory flags (16), language (16), version (32), characteristics (32)
    if (!header.read16(at + 6, &entry->language) || !header.has(at, 16))
        return false;
    entry->dataOffset = offset + headerSize;
    entry->dataSize = dataSize;
    if (!image.has(entry->dataOffset, dataSize))
        return false;
    // Data ending at 45 in an image of 45 bytes is accepted without padding. In a longer image the
    // next entry starts at 48, and an image of 46 bytes fails the check below.
    size_t end = entry->dataOffset + dataSize;
    *next = end == image.size ? end : alignTo4(end);
    return *next <= image.size;
}

// A name given to the calls: an ordinal in the pointer, "#123" for the
// ordinal 123, or a string matched without regard to ASCII case.
bool queryFromName(LPCWSTR name, resourceName* query)
{
    // Must come before the ordinal test, which would take a null pointer for ordinal 0.
    if (!name)
        return false;
    if (IS_INTRESOURCE(name)) {
        query->isOrdinal = true;
        query->ordinal = WORD(reinterpret_cast<uintptr_t>(name));
        return true;
    }
    if (name[0] == u'#') {
        uint32_t value = 0;
        size_t i = 1;
        // Stops once the value passes 0xFFFF, so a long run of digits cannot overflow it. "#65535"
        // is an ordinal; "#70000", "#12a" and a bare "#" fall through and are matched as strings.
        for (; name[i] >= u'0' && name[i] <= u'9' && value <= 0xFFFF; ++i)
            value = value * 10 + (name[i] - u'0');
        if (i > 1 && name[i] == 0 && value <= 0xFFFF) {
            query->isOrdinal = true;
            query->ordinal = WORD(value);
            return true;
        }
    }
    query->isOrdinal = false;
    query->text = name;
    return true;
}

char16_t upperAscii(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c; }

bool sameName(const resourceName& query, const resourceName& stored)
{
    // An ordinal and a string never match, even when the stored text spells the same number.
    if (query.isOrdinal != stored.isOrdinal)
        return false;
    if (query.isOrdinal)
        return query.ordinal == stored.ordinal;
    if (query.text.size() != stored.text.size())
        return false;
    for (size_t i = 0; i < query.text.size(); ++i)
        if (upperAscii(query.text[i]) != upperAscii(stored.text[i]))
            return false;
    return true;
}

// The entry of (name, type): in `language` when it is not 0xFFFFFFFF, else
// neutral first, then US English, then the first in the image.
const resourceEntry* pickEntry(const resourceModule& module, LPCWSTR name, LPCWSTR type, uint32_t language)
{
    resourceName nameQuery, typeQuery;
    if (!queryFromName(name, &nameQuery) || !queryFromName(type, &typeQuery))
        return nullptr;
    const resourceEntry* first = nullptr;
    const resourceEntry* english = nullptr;
    for (const resourceEntry& entry : module.entries) {
        if (!sameName(typeQuery, entry.type) || !sameName(nameQuery, entry.name))
            continue;
        // A given language has no fallback: an entry in another language is skipped, and without
        // an exact match the result is null.
        if (language != 0xFFFFFFFFu) {
            if (entry.language == language)
                return &entry;
            continue;
        }
        // Neutral ends the search at once, while US English (0x0409) and the first match are only
        // remembered, because a neutral entry may still follow.
        if (entry.language == MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL))
            return &entry;
        if (!english && entry.language == MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US))
            english = &entry;
        if (!first)
            first = &entry;
    }
    return english ? english : first;
}

// The entry an HRSRC points at, when it is one of this module's.
const resourceEntry* entryOf(const resourceModule& module, HRSRC resource)
{
    // An HRSRC is the address of an element of module.entries. It is compared as a number and
    // never dereferenced, so a handle from another module, or one pointing between two elements,
    // is refused. The vector must not change once the module is registered, or handles already
    // given out would go wrong.
    if (module.entries.empty() || !resource)
        return nullptr;
    uintptr_t base = reinterpret_cast<uintptr_t>(module.entries.data());
    uintptr_t at = reinterpret_cast<uintptr_t>(resource);
    if (at < base)
        return nullptr;
    uintptr_t distance = at - base;
    if (distance % sizeof(resourceEntry) != 0 || distance / sizeof(resourceEntry) >= module.entries.size())
        return nullptr;
    return &module.entries[distance / sizeof(resourceEntry)];
}

HRSRC handleOf(const resourceEntry* entry) { return reinterpret_cast<HRSRC>(const_cast<resourceEntry*>(entry)); }

} // namespace

bool indexResourceImage(const resourceBytes& image, std::vector<resourceEntry>* entries)
{
    entries->clear();
    if (!image.data)
        return false;
    // The leading empty entry marks a 32-bit image: no data, type 0, name 0.
    resourceEntry leading;
    size_t offset = 0;
    if (!readEntry(image, 0, &leading, &offset))
        return false;
    if (leading.dataSize != 0 || !leading.type.isOrdinal || leading.type.ordinal != 0 || !leading.name.isOrdinal ||
        leading.name.ordinal != 0)
        return false;
    // Each entry read moves offset on by at least its header, which is never empty, so the loop
    // ends. An image with just the leading entry is valid and gives an empty index.
    while (offset < image.size) {
        resourceEntry entry;
        if (!readEntry(image, offset, &entry, &offset))
            return false;
        entries->push_back(std::move(entry));
    }
    return true;
}

std::shared_ptr<resourceModule> findResourceModule(HINSTANCE instance)
{
    return modules().find(reinterpret_cast<uintptr_t>(instance));
}

// The bytes are not copied: they point into the image given at registration. `module` may be null
// when the caller already holds the module, as the icon loader does for its second lookup.
bool findResourceBytes(HINSTANCE instance, LPCWSTR name, LPCWSTR type, resourceBytes* bytes,
                       std::shared_ptr<resourceModule>* module)
{
    std::shared_ptr<resourceModule> found = findResourceModule(instance);
    if (!found)
        return false;
    const resourceEntry* entry = pickEntry(*found, name, type, 0xFFFFFFFFu);
    if (!entry)
        return false;
    *bytes = {found->image.data + entry->dataOffset, entry->dataSize};
    // Only now may `found` be moved from, since filling *bytes above still reads through it.
    if (module)
        *module = std::move(found);
    return true;
}

// The index is complete before the module enters the table, so no lookup sees a half-built one.
// Null also comes back when the table is full.
HINSTANCE registerResourceModule(const unsigned char* res, size_t size)
{
    auto module = std::make_shared<resourceModule>();
    module->image = {res, size};
    if (!indexResourceImage(module->image, &module->entries))
        return nullptr;
    return reinterpret_cast<HINSTANCE>(modules().add(std::move(module)));
}

BOOL unregisterResourceModule(HINSTANCE instance)
{
    return modules().remove(reinterpret_cast<uintptr_t>(instance)) ? TRUE : FALSE;
}

HRSRC FindResourceW(HINSTANCE instance, LPCWSTR name, LPCWSTR type)
{
    std::shared_ptr<resourceModule> module = findResourceModule(instance);
    if (!module)
        return nullptr;
    return handleOf(pickEntry(*module, name, type, 0xFFFFFFFFu));
}

// Takes type before name, the reverse of FindResourceW. A WORD language cannot equal 0xFFFFFFFF,
// so this call always asks for one exact language.
HRSRC FindResourceExW(HINSTANCE instance, LPCWSTR type, LPCWSTR name, WORD language)
{
    std::shared_ptr<resourceModule> module = findResourceModule(instance);
    if (!module)
        return nullptr;
    return handleOf(pickEntry(*module, name, type, language));
}

HGLOBAL LoadResource(HINSTANCE instance, HRSRC resource)
{
    std::shared_ptr<resourceModule> module = findResourceModule(instance);
    if (!module)
        return nullptr;
    const resourceEntry* entry = entryOf(*module, resource);
    if (!entry)
        return nullptr;
    return const_cast<uint8_t*>(module->image.data + entry->dataOffset);
}

LPVOID LockResource(HGLOBAL loaded) { return loaded; }

// 0 means a bad handle or an empty resource alike. The cast loses nothing, as dataSize came from a
// 32-bit field.
DWORD SizeofResource(HINSTANCE instance, HRSRC resource)
{
    std::shared_ptr<resourceModule> module = findResourceModule(instance);
    if (!module)
        return 0;
    const resourceEntry* entry = entryOf(*module, resource);
    return entry ? DWORD(entry->dataSize) : 0;
}
