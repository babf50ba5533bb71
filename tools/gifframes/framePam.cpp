// The PAM images of render's frame stream (see framePam.h).
#include "tools/gifframes/framePam.h"

#include <cstring>

#include "tools/gifframes/pngWriter.h"

// Builds the whole PAM image in memory, a text header followed by the rows top-down with no
// padding between them.
bool encodeFramePam(const framePixels& frame, std::vector<uint8_t>& pam, std::string& error)
{
    pam.clear();
    // Signs are checked before the casts to size_t below, where a negative size would turn huge.
    if (!frame.pixels || frame.width <= 0 || frame.height <= 0) {
        error = "no pixels to write";
        return false;
    }
    const bool alpha = frame.layout == framePixelLayout::rgba;
    const std::string header = "P7\nWIDTH " + std::to_string(frame.width) + "\nHEIGHT " +
                               std::to_string(frame.height) + (alpha ? "\nDEPTH 4" : "\nDEPTH 3") +
                               "\nMAXVAL 255\nTUPLTYPE " + (alpha ? "RGB_ALPHA" : "RGB") + "\nENDHDR\n";
    const size_t width = size_t(frame.width), rowBytes = width * (alpha ? 4 : 3);
    // Sized once, so `to` stays valid: a 2 x 2 RGB frame takes the header plus 12 bytes.
    pam.resize(header.size() + rowBytes * size_t(frame.height));
    std::memcpy(pam.data(), header.data(), header.size());
    uint8_t* to = pam.data() + header.size();
    for (int32_t y = 0; y < frame.height; ++y, to += rowBytes) {
        // The pitch counts pixels, not bytes, and may exceed the width.
        const uint32_t* row = frame.pixels + size_t(y) * frame.pitch;
        if (alpha) {
            // The canvas pixel is its bytes red, green, blue, alpha in memory.
            std::memcpy(to, row, rowBytes);
            continue;
        }
        for (size_t x = 0; x < width; ++x) {
            // Shifts make this independent of byte order: 0x00112233 gives 0x11, 0x22, 0x33, and
            // the top byte is dropped.
            to[3 * x] = uint8_t(row[x] >> 16);
            to[3 * x + 1] = uint8_t(row[x] >> 8);
            to[3 * x + 2] = uint8_t(row[x]);
        }
    }
    return true;
}
