// Menu resources (the standard form: a 4-byte header, then items, a popup
// holding its own items up to the one marked as the end) and the handheld's
// menu bar resource (raw 16-bit words) parsed into plain structs for the
// shell's menu bar.
#include "platform/resources/resourceModule.h"

namespace {

// Popups nest no deeper than this; deeper data is taken as malformed.
constexpr int deepestPopup = 8;

// Reads one level of items in a loop and calls itself for each popup. All levels advance the same
// *offset, so when a nested call returns, the parent goes on right after the popup's last item.
bool readItems(const resourceBytes& bytes, size_t* offset, int depth, std::vector<menuResourceItem>* items)
{
    // The top level is depth 0, so depth 8 is still read and depth 9 is refused; this bounds the
    // recursion whatever the data holds.
    if (depth > deepestPopup)
        return false;
    for (;;) {
        menuResourceItem item;
        if (!bytes.read16(*offset, &item.flags))
            return false;
        *offset += 2;
        // A popup stores no id word: its text follows the flags directly and item.id keeps its 0.
        if (!(item.flags & menuResourcePopup)) {
            if (!bytes.read16(*offset, &item.id))
                return false;
            *offset += 2;
        }
        if (!bytes.readString(*offset, &item.text, offset))
            return false;
        if ((item.flags & menuResourcePopup) && !readItems(bytes, offset, depth + 1, &item.items))
            return false;
        // The mark ends the list the item belongs to, not the popup's own: with flags 0x0090
        // (popup and end) the children are read first, then this level stops.
        bool last = item.flags & menuResourceEnd;
        items->push_back(std::move(item));
        if (last)
            return true;
    }
}

} // namespace

BOOL parseMenuResource(const void* data, size_t size, menuResource* menu)
{
    if (!data || !menu)
        return FALSE;
    resourceBytes bytes{static_cast<const uint8_t*>(data), size};
    uint16_t version = 0, headerSize = 0;
    if (!bytes.read16(0, &version) || !bytes.read16(2, &headerSize) || version != 0)
        return FALSE;
    // headerSize counts the bytes after the first two words, so 0 puts the first item at offset 4.
    size_t offset = 4 + size_t(headerSize);
    menuResource parsed;
    if (!readItems(bytes, &offset, 0, &parsed.items))
        return FALSE;
    *menu = std::move(parsed);
    return TRUE;
}

BOOL loadMenuResource(HINSTANCE instance, LPCWSTR name, menuResource* menu)
{
    resourceBytes bytes;
    std::shared_ptr<resourceModule> module;
    if (!findResourceBytes(instance, name, RT_MENU, &bytes, &module))
        return FALSE;
    return parseMenuResource(bytes.data, bytes.size, menu);
}

BOOL parseMenuBarResource(const void* data, size_t size, menuBarResource* bar)
{
    if (!data || !bar)
        return FALSE;
    resourceBytes bytes{static_cast<const uint8_t*>(data), size};
    menuBarResource parsed;
    uint16_t count = 0;
    // Checks the room for all buttons at once: 2 buttons need 4 + 2 * 14 = 32 bytes. The reads in
    // the loop then cannot fail, so their results are ignored.
    if (!bytes.read16(0, &parsed.menuId) || !bytes.read16(2, &count) || !bytes.has(4, size_t(count) * 14))
        return FALSE;
    for (size_t i = 0; i < count; ++i) {
        size_t at = 4 + i * 14;
        menuBarButton button;
        bytes.read16(at, &button.image);
        bytes.read16(at + 2, &button.command);
        bytes.read16(at + 4, &button.state);
        bytes.read16(at + 6, &button.style);
        bytes.read16(at + 8, &button.label);
        bytes.read16(at + 10, &button.reserved);
        bytes.read16(at + 12, &button.popupIndex);
        parsed.buttons.push_back(button);
    }
    *bar = std::move(parsed);
    return TRUE;
}

BOOL loadMenuBarResource(HINSTANCE instance, LPCWSTR name, menuBarResource* bar)
{
    resourceBytes bytes;
    std::shared_ptr<resourceModule> module;
    if (!findResourceBytes(instance, name, RT_RCDATA, &bytes, &module))
        return FALSE;
    return parseMenuBarResource(bytes.data, bytes.size, bar);
}
