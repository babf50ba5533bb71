// A PNG encoder built for speed: 8-bit RGB or RGBA images, or indexed ones
// of 1, 2, 4 or 8 bits an index, each
// row's filter chosen as fast encoders choose it, the whole image deflated
// in one call to libdeflate at a level the caller picks. One encoder keeps
// its compressor and buffers from image to image, so a thread that encodes
// many frames allocates once; an encoder is used by one thread at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct libdeflate_compressor;

// libdeflate's levels: 0 stores, 1 is the fastest that compresses, 12 the smallest.
constexpr int fastestPngLevel = 0;
constexpr int smallestPngLevel = 12;

enum class pngColourType : uint8_t {
    rgb = 2,     // three bytes a pixel: red, green, blue
    indexed = 3, // an index into the palette a pixel, `bitDepth` bits each, packed from the high bits
    rgba = 6,    // four bytes a pixel: red, green, blue, straight alpha
};

// What an image's header and colour chunks say.
struct pngLayout {
    int32_t width = 0, height = 0;
    pngColourType colourType = pngColourType::rgba;
    uint8_t bitDepth = 8;         // indexed: 1, 2, 4 or 8; 8 for the others
    std::vector<uint8_t> palette; // indexed: red, green, blue of each entry (at most 256)
    std::vector<uint8_t> alphas;  // indexed: the alpha of the first entries (tRNS); empty when none
};

// Fills the row `y` from the top: its pixels' bytes (width * 3 or 4), or
// its packed indices (the last byte padded with zero bits).
using pngRowFiller = std::function<void(int32_t y, uint8_t* row)>;

class pngEncoder {
public:
    explicit pngEncoder(int level);
    ~pngEncoder();
    pngEncoder(const pngEncoder&) = delete;
    pngEncoder& operator=(const pngEncoder&) = delete;

    // The whole PNG file of `layout`'s image, its rows from `fill`, into
    // `png`. False, with `error` set, when it cannot be encoded.
    bool encode(const pngLayout& layout, const pngRowFiller& fill, std::vector<uint8_t>& png, std::string& error);

private:
    libdeflate_compressor* compressor = nullptr;
    std::vector<uint8_t> filtered;                  // each row's filter byte and its filtered bytes
    std::vector<uint8_t> above, row;                // the raw row before and the one being filtered
    std::array<std::vector<uint8_t>, 4> candidates; // the row under Sub, Up, Average and Paeth
    std::unique_ptr<uint8_t[]> compressed;          // left uninitialised: only what is written is touched
    size_t compressedCapacity = 0;

    // The rows in PNG's filtered form into `filtered`.
    void filterRows(const pngLayout& layout, const pngRowFiller& fill, size_t rowBytes, size_t pixelBytes);
};
