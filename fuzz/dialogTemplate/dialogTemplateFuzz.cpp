// Fuzz target: arbitrary bytes as a standard dialog template. The template
// reader takes an exact-size copy; what it accepts (with a modest item
// count) becomes a modal dialog on the headless screen, ended at once. With
// the shell built, the About dialog, made from the program's portrait
// template, is laid out from the bytes by layoutDialogFromTemplate, as on a
// turn of the screen, with the bytes registered as dialog 105 of a resource
// module of their own.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/resources/embeddedResources.h"
#include "platform/platform.h"
#include "platform/window/controls/dialogTemplate.h"
#include "platform/window/screen/screen.h"
#include "tests/resources/resImageBuilder.h"
#include "app/program/dialogLayout.h"

namespace {

void fail(const char* what)
{
    std::fprintf(stderr, "dialogTemplate: %s\n", what);
    std::abort();
}

int quietBox(HWND, LPCWSTR, LPCWSTR, UINT) { return IDOK; }

// The headless screen, started once for the whole run.
struct headlessScreen {
    headlessScreen()
    {
        if (!startScreen("headless"))
            fail("the headless screen does not start");
        setMessageBoxHandler(&quietBox);
    }
};

HINSTANCE programModule()
{
    static HINSTANCE module = registerResourceModule(pellandorResources, pellandorResourcesSize);
    return module;
}

// The template bytes as a loaded resource would hold them: 4-byte aligned,
// followed by zeros up to the most a template reader without a size reads.
std::vector<uint32_t> alignedCopy(const uint8_t* data, size_t size)
{
    std::vector<uint32_t> words((std::max(size, dialogTemplateMaxSize) + 3) / 4, 0);
    std::memcpy(words.data(), data, size);
    return words;
}

HINSTANCE layoutModule = nullptr; // the fuzzed template as dialog 105

BOOL endAtOnce(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    if (layoutModule)
        layoutDialogFromTemplate(layoutModule, dialog, 105);
    EndDialog(dialog, 1);
    return TRUE;
}

// The offset of the point size word of a template with DS_SETFONT: past the
// fixed header and the menu, class and title fields. 0 when it is not there.
size_t pointSizeOffset(const uint8_t* data, size_t size)
{
    size_t at = sizeof(DLGTEMPLATE);
    for (int field = 0; field < 3; ++field) {
        if (at + 2 > size)
            return 0;
        if (data[at] == 0xFF && data[at + 1] == 0xFF) {
            at += 4;
            continue;
        }
        while (at + 2 <= size && (data[at] || data[at + 1]))
            at += 2;
        at += 2;
    }
    return at + 2 <= size ? at : 0;
}

// What the dialogs left in this thread's queue (EndDialog's wake-up, paints
// of windows gone): a program's message loop takes it; here it would pile up.
void drainQueue()
{
    MSG msg;
    for (int i = 0; i < 1000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
        DispatchMessageW(&msg);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static headlessScreen screen;
    std::vector<uint8_t> exact(data, data + size);

    dialogSpec spec;
    bool accepted = parseDialogTemplate(exact.data(), exact.size(), &spec);
    if (accepted != spec.complete)
        fail("the reader's result and its complete flag disagree");
    if (spec.items.size() > spec.itemCount)
        fail("the reader found more items than the template declares");
    if (accepted && spec.items.size() != spec.itemCount)
        fail("the reader accepted a template with another number of items than it declares");
    if (spec.hasHeader != (size >= sizeof(DLGTEMPLATE)))
        fail("the reader read the header's fixed part from too few bytes, or not from enough");
    if (accepted && spec.items.size() <= 64) {
        std::vector<uint32_t> aligned = alignedCopy(data, size);
        // The text layer keeps one open face per point size and weight, for
        // the program's lifetime; a run through every size would keep tens of
        // thousands open. The dialog made here gets a size from 1 to 32.
        if (size_t at = spec.hasFont ? pointSizeOffset(data, size) : 0) {
            uint8_t* bytes = reinterpret_cast<uint8_t*>(aligned.data());
            bytes[at] = uint8_t(1 + bytes[at] % 32);
            bytes[at + 1] = 0;
        }
        DialogBoxIndirectParamW(programModule(), reinterpret_cast<const DLGTEMPLATE*>(aligned.data()), nullptr,
                                &endAtOnce, 0);
        drainQueue();
    }

    // The About dialog, laid out from the fuzzed bytes.
    resImage::builder image;
    image.add(5, 105, 0x409, resImage::bytes(data, data + size));
    layoutModule = registerResourceModule(image.image.data(), image.image.size());
    HRSRC found = FindResourceW(programModule(), MAKEINTRESOURCEW(105), RT_DIALOG);
    const void* about = LockResource(LoadResource(programModule(), found));
    if (layoutModule && about)
        DialogBoxIndirectParamW(programModule(), static_cast<const DLGTEMPLATE*>(about), nullptr, &endAtOnce, 0);
    drainQueue();
    if (layoutModule)
        unregisterResourceModule(layoutModule);
    layoutModule = nullptr;
    return 0;
}
