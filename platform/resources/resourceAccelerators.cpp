// Accelerator tables: LoadAcceleratorsW reads the resource's 8-byte entries
// (flags, key, command, padding) up to the one marked 0x80 as the last, and
// keeps them behind an HACCEL for the window system's TranslateAcceleratorW.
#include "platform/resources/resourceHandles.h"
#include "platform/resources/resourceModule.h"

namespace {

struct acceleratorTable {
    virtual ~acceleratorTable() = default;
    std::vector<ACCEL> entries;
};

resourceHandleTable<acceleratorTable>& tables()
{
    static resourceHandleTable<acceleratorTable> table(acceleratorHandleTag);
    return table;
}

constexpr uint16_t lastEntryMark = 0x80;

} // namespace

HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name)
{
    resourceBytes bytes;
    std::shared_ptr<resourceModule> module;
    if (!findResourceBytes(instance, name, RT_ACCELERATOR, &bytes, &module))
        return nullptr;

    auto table = std::make_shared<acceleratorTable>();
    for (size_t offset = 0;; offset += 8) {
        uint16_t flags = 0, key = 0, command = 0;
        if (!bytes.read16(offset, &flags) || !bytes.read16(offset + 2, &key) ||
            !bytes.read16(offset + 4, &command) || !bytes.has(offset, 8))
            return nullptr; // no entry marked as the last
        table->entries.push_back({BYTE(flags & 0x7F), key, command});
        if (flags & lastEntryMark)
            break;
    }
    return reinterpret_cast<HACCEL>(tables().add(std::move(table)));
}

int CopyAcceleratorTableW(HACCEL handle, LPACCEL entries, int maxEntries)
{
    std::shared_ptr<acceleratorTable> table = tables().find(reinterpret_cast<uintptr_t>(handle));
    if (!table)
        return 0;
    int count = int(table->entries.size());
    if (!entries)
        return count;
    if (maxEntries < count)
        count = maxEntries < 0 ? 0 : maxEntries;
    for (int i = 0; i < count; ++i)
        entries[i] = table->entries[size_t(i)];
    return count;
}

BOOL DestroyAcceleratorTable(HACCEL handle)
{
    return tables().remove(reinterpret_cast<uintptr_t>(handle)) ? TRUE : FALSE;
}
