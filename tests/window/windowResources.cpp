// The window tests' hand-built templates and resource module.
#include "tests/window/windowResources.h"

namespace windowFixtures {

using namespace resImage;

namespace {

bytes menuResource()
{
    bytes out;
    put16(out, 0);           // version
    put16(out, 0);           // header size
    // A popup entry carries no id, so its text follows the flags directly; an ordinary item, such
    // as "About" below, has its id between the two.
    put16(out, 0x10 | 0x80); // popup, the last top-level entry
    putText(out, u"Help");
    put16(out, 0x80); // the popup's last item
    put16(out, commandAbout);
    putText(out, u"About");
    return out;
}

// Two leading words, the menu id 102 and the button count 2, then seven words for each button, 16
// in all. A button's second word is its command, its fifth the string id of its label (103 or
// 104), and its last the popup it drops: 0 for "HELP", 0xFFFF for "OK", which has none.
bytes menuBarResource()
{
    bytes out;
    const uint16_t words[16] = {102,    2,      0xFFFE,      commandOk, 4,    0x10, 103, 0,
                                0xFFFF, 0xFFFE, commandHelp, 4,         0x18, 104,  0,   0};
    for (uint16_t w : words)
        put16(out, w);
    return out;
}

bytes acceleratorResource()
{
    bytes out;
    // 0x0B joins the flags for a virtual key (1), no menu highlight (2) and Ctrl (8). The last
    // entry must add 0x80, which ends the table: 0x8B.
    const uint16_t entries[][3] = {{0x0B, 'A', commandAbout}, {0x8B, 'Q', commandOk}};
    for (const auto& entry : entries) {
        put16(out, entry[0]);
        put16(out, entry[1]);
        put16(out, entry[2]);
        // Pads each entry to eight bytes.
        put16(out, 0);
    }
    return out;
}

bytes bitmapResource()
{
    bytes rows;
    // At 32 bits a pixel the rows need no padding, and with one colour throughout their order does
    // not matter.
    for (int i = 0; i < 4 * 4; ++i)
        put32(rows, bitmapColor);
    return dib(4, 4, 32, {}, rows);
}

} // namespace

const bytes& shellModuleImage()
{
    static const bytes image = [] {
        builder b;
        // Strings are stored in blocks of 16, numbered from 1: 103 / 16 + 1 = 7, which starts at
        // id 96. "OK" is at index 7 (103) and "HELP" at index 8 (104).
        b.add(6, 103 / 16 + 1, 1033,
              stringBlock({u"", u"", u"", u"", u"", u"", u"", u"OK", u"HELP"})); // ids 96..111
        b.add(4, 102, 1033, menuResource());
        // Shares the id 102 with the menu above; the resource type keeps them apart.
        b.add(10, menuBarId, 1033, menuBarResource());
        b.add(9, acceleratorsId, 1033, acceleratorResource());
        b.add(3, 1, 1033, solidIcon(32, iconColor));
        // The 1 names the icon image added just before; the second group names image 2 in the same
        // way.
        b.add(14, iconId, 1033, iconGroup({{32, 32, 1}}));
        b.add(3, 2, 1033, solidIcon(16, 0xFF0000FF));
        b.add(14, otherIconId, 1033, iconGroup({{16, 32, 2}}));
        b.add(2, bitmapId, 1033, bitmapResource());
        return b.image;
    }();
    return image;
}

HINSTANCE shellModule()
{
    // Registered once, on first use. The pointer handed over stays valid because the image is a
    // static that is never changed.
    static HINSTANCE module = registerResourceModule(shellModuleImage().data(), shellModuleImage().size());
    return module;
}

} // namespace windowFixtures
