// LoadStringW: string tables are stored in blocks of 16 strings, block
// id / 16 + 1 holding ids 16 * (block - 1) to 16 * block - 1, each string a
// 16-bit length followed by that many UTF-16 units, without terminator.
#include <cstring>

#include "platform/resources/resourceModule.h"

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax)
{
    if (!buffer || bufferMax < 0)
        return 0;
    if (bufferMax > 0)
        buffer[0] = 0;
    if (id > 0xFFFF)
        return 0;

    resourceBytes block;
    std::shared_ptr<resourceModule> module;
    if (!findResourceBytes(instance, MAKEINTRESOURCEW(id / 16 + 1), RT_STRING, &block, &module))
        return 0;

    // The whole block must be well formed, not only the part before `id`.
    size_t offset = 0, textOffset = 0;
    uint16_t length = 0;
    for (UINT index = 0; index < 16; ++index) {
        uint16_t count = 0;
        if (!block.read16(offset, &count) || !block.has(offset + 2, size_t(count) * 2))
            return 0;
        if (index == id % 16) {
            length = count;
            textOffset = offset + 2;
        }
        offset += 2 + size_t(count) * 2;
    }
    if (length == 0)
        return 0;

    if (bufferMax == 0) {
        // The caller asked for a read-only pointer to the string itself.
        LPCWSTR text = reinterpret_cast<LPCWSTR>(block.data + textOffset);
        std::memcpy(buffer, &text, sizeof text);
        return length;
    }
    int copied = length < bufferMax - 1 ? length : bufferMax - 1;
    std::memcpy(buffer, block.data + textOffset, size_t(copied) * sizeof(WCHAR));
    buffer[copied] = 0;
    return copied;
}
