// Icons: an icon group resource lists its images (size, colour depth, the
// id of the icon resource holding each); the loader picks one, decodes its
// DIB with the AND mask and keeps the pixels behind an HICON.
#include "platform/resources/dibDecoder.h"
#include "platform/resources/resourceHandles.h"
#include "platform/resources/resourceModule.h"

namespace {

struct iconObject {
    virtual ~iconObject() = default;
    decodedDib image;
};

resourceHandleTable<iconObject>& icons()
{
    static resourceHandleTable<iconObject> table(iconHandleTag);
    return table;
}

// One 14-byte group entry: width, height (0 means 256), colour count,
// reserved, planes, bits per pixel, bytes in the image, icon id.
struct groupEntry {
    int32_t size = 0;
    int32_t bits = 0;
    uint16_t id = 0;
};

bool readGroup(const resourceBytes& group, std::vector<groupEntry>* entries)
{
    uint16_t reserved = 1, type = 0, count = 0;
    if (!group.read16(0, &reserved) || !group.read16(2, &type) || !group.read16(4, &count))
        return false;
    if (reserved != 0 || type != 1 || count == 0 || !group.has(6, size_t(count) * 14))
        return false;
    for (size_t i = 0; i < count; ++i) {
        size_t at = 6 + i * 14;
        uint8_t width = 0, colours = 0;
        uint16_t bits = 0, id = 0;
        group.read8(at, &width);
        group.read8(at + 2, &colours);
        group.read16(at + 6, &bits);
        group.read16(at + 12, &id);
        if (bits == 0)
            bits = colours == 2 ? 1 : colours == 16 ? 4 : 8;
        entries->push_back({width == 0 ? 256 : int32_t(width), int32_t(bits), id});
    }
    return true;
}

// How far `have` is from `want`: 0 when equal, a larger value nearer than
// any smaller one.
uint32_t distance(int32_t have, int32_t want)
{
    if (have >= want)
        return uint32_t(have - want);
    return 0x10000u + uint32_t(want - have);
}

} // namespace

HICON loadIconImage(HINSTANCE instance, LPCWSTR name, int32_t size, int32_t bitsPerPixel)
{
    resourceBytes group;
    std::shared_ptr<resourceModule> module;
    if (!findResourceBytes(instance, name, RT_GROUP_ICON, &group, &module))
        return nullptr;
    std::vector<groupEntry> entries;
    if (!readGroup(group, &entries))
        return nullptr;

    const groupEntry* best = nullptr;
    for (const groupEntry& entry : entries) {
        if (!best || distance(entry.size, size) < distance(best->size, size) ||
            (entry.size == best->size && distance(entry.bits, bitsPerPixel) < distance(best->bits, bitsPerPixel)))
            best = &entry;
    }

    resourceBytes imageBytes;
    if (!findResourceBytes(instance, MAKEINTRESOURCEW(best->id), RT_ICON, &imageBytes, nullptr))
        return nullptr;
    auto icon = std::make_shared<iconObject>();
    if (!decodeDib(imageBytes, dibKind::icon, &icon->image))
        return nullptr;
    return reinterpret_cast<HICON>(icons().add(std::move(icon)));
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) { return loadIconImage(instance, name, 32, 32); }

BOOL getIconImage(HICON handle, iconImage* image)
{
    if (!image)
        return FALSE;
    std::shared_ptr<iconObject> icon = icons().find(reinterpret_cast<uintptr_t>(handle));
    if (!icon)
        return FALSE;
    image->width = icon->image.width;
    image->height = icon->image.height;
    image->pixels = icon->image.pixels.data();
    return TRUE;
}

BOOL DestroyIcon(HICON handle) { return icons().remove(reinterpret_cast<uintptr_t>(handle)) ? TRUE : FALSE; }
