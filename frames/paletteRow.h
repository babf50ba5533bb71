// One row of colour indices turned into 32-bit pixels through a 256-entry
// palette already in the target's pixel layout: the work per pixel is one
// table lookup, and an image with a transparent index pays for the
// comparison only in groups that hold it. Images of few colours (indices
// below 16, or below 4) go faster through tables of two or four pixels per
// entry: one load and one store for two or four pixels.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The tables' keys are read from indices loaded eight at a time, lowest
// address in the lowest byte.
static_assert(std::endian::native == std::endian::little, "palette tables read indices little-endian");

// Two pixels per entry: entry a | b << 4 is palette[a] then palette[b].
struct palettePairTable {
    uint64_t pairs[256];
};
// Four pixels per entry: entry a | b << 2 | c << 4 | d << 6.
struct paletteQuadTable {
    uint32_t quads[256][4];
};

inline void buildPairTable(const uint32_t* palette, palettePairTable& table)
{
    for (uint32_t key = 0; key < 256; ++key) {
        const uint32_t two[2] = {palette[key & 15], palette[key >> 4]};
        std::memcpy(&table.pairs[key], two, sizeof two);
    }
}

inline void buildQuadTable(const uint32_t* palette, paletteQuadTable& table)
{
    for (uint32_t key = 0; key < 256; ++key)
        for (uint32_t k = 0; k < 4; ++k)
            table.quads[key][k] = palette[(key >> (2 * k)) & 3];
}

// Every index painted, one lookup each, over the whole row: for 256 colours
// faster than going eight at a time.
inline void paintPaletteRow(uint32_t* to, const uint8_t* indices, size_t count, const uint32_t* palette)
{
#pragma GCC unroll 8
    for (size_t i = 0; i < count; ++i)
        to[i] = palette[indices[i]];
}

// The same, eight at a time, for the groups of a row over what is there.
struct paletteLookup {
    const uint32_t* palette;
    void paintEight(uint32_t* to, const uint8_t* indices, uint64_t) const
    {
#pragma GCC unroll 8
        for (size_t i = 0; i < 8; ++i)
            to[i] = palette[indices[i]];
    }
};

// Indices below 16, two at a time (an index of 16 or more paints a wrong
// colour, never reads outside the table). The pixels are stored in memory
// order, first pixel first, as the pair entries hold them.
struct palettePairLookup {
    const palettePairTable* table;
    void paintEight(uint32_t* to, const uint8_t*, uint64_t eight) const
    {
        const uint64_t low = eight & 0x0F0F0F0F0F0F0F0Full;
        const uint64_t keys = low | low >> 4; // bytes 0, 2, 4, 6: index | next index << 4
        const uint64_t* pairs = table->pairs;
#if defined(__SSE2__)
        // Four pixels a store: the canvas is often larger than the cache,
        // and fewer, wider stores keep more of its lines on their way.
        auto four = [&](int shift) {
            const __m128d first = _mm_load_sd(reinterpret_cast<const double*>(&pairs[(keys >> shift) & 0xFF]));
            return _mm_castpd_si128(
                _mm_loadh_pd(first, reinterpret_cast<const double*>(&pairs[(keys >> (shift + 16)) & 0xFF])));
        };
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), four(0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 4), four(32));
#else
        std::memcpy(to, &pairs[keys & 0xFF], 8);
        std::memcpy(to + 2, &pairs[(keys >> 16) & 0xFF], 8);
        std::memcpy(to + 4, &pairs[(keys >> 32) & 0xFF], 8);
        std::memcpy(to + 6, &pairs[(keys >> 48) & 0xFF], 8);
#endif
    }
};

// Indices below 4, four at a time.
struct paletteQuadLookup {
    const paletteQuadTable* table;
    void paintEight(uint32_t* to, const uint8_t*, uint64_t eight) const
    {
        const uint64_t low = eight & 0x0303030303030303ull;
        const uint64_t twos = low | low >> 6;    // byte j: index j | index j+1 << 2
        const uint64_t keys = twos | twos >> 12; // bytes 0, 4: four indices
        std::memcpy(to, table->quads[keys & 0xFF], 16);
        std::memcpy(to + 4, table->quads[(keys >> 32) & 0xFF], 16);
    }
};

// Eight indices of which some are `transparentIndex`: those pixels keep what
// `to` held, the others take their colour; with SSE2 four pixels at a time,
// chosen by a mask rather than a branch per pixel.
inline void paintMixedEight(uint32_t* to, const uint8_t* indices, uint64_t eight, const uint32_t* palette,
                            uint8_t transparentIndex)
{
#if defined(__SSE2__)
    const __m128i kept8 = _mm_cmpeq_epi8(_mm_cvtsi64_si128(int64_t(eight)), _mm_set1_epi8(char(transparentIndex)));
    const __m128i kept16 = _mm_unpacklo_epi8(kept8, kept8);
    const __m128i keptLow = _mm_unpacklo_epi16(kept16, kept16);
    const __m128i keptHigh = _mm_unpackhi_epi16(kept16, kept16);
    const __m128i low = _mm_setr_epi32(int(palette[indices[0]]), int(palette[indices[1]]), int(palette[indices[2]]),
                                       int(palette[indices[3]]));
    const __m128i high = _mm_setr_epi32(int(palette[indices[4]]), int(palette[indices[5]]), int(palette[indices[6]]),
                                        int(palette[indices[7]]));
    __m128i* at = reinterpret_cast<__m128i*>(to);
    const __m128i oldLow = _mm_loadu_si128(at);
    const __m128i oldHigh = _mm_loadu_si128(at + 1);
    _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(keptLow, oldLow), _mm_andnot_si128(keptLow, low)));
    _mm_storeu_si128(at + 1, _mm_or_si128(_mm_and_si128(keptHigh, oldHigh), _mm_andnot_si128(keptHigh, high)));
#else
    (void)eight;
    for (size_t j = 0; j < 8; ++j)
        to[j] = indices[j] == transparentIndex ? to[j] : palette[indices[j]];
#endif
}

// Every index painted: eight at a time through `lookup`, the rest one by one.
template <typename Lookup>
inline void paintRowWith(uint32_t* to, const uint8_t* indices, size_t count, const uint32_t* palette,
                         const Lookup& lookup)
{
    if constexpr (std::is_same_v<Lookup, paletteLookup>) {
        paintPaletteRow(to, indices, count, palette);
        return;
    }
    auto paintGroup = [&](size_t at) {
        uint64_t eight;
        std::memcpy(&eight, indices + at, 8);
        lookup.paintEight(to + at, indices + at, eight);
    };
    size_t i = 0;
    for (; i + 8 <= count; i += 8)
        paintGroup(i);
    if (i < count && count >= 8) {
        paintGroup(count - 8); // the last eight again, as paintRowOverWith does
        return;
    }
    for (; i < count; ++i)
        to[i] = palette[indices[i]];
}

// Pixels whose index is `transparentIndex` keep what `to` held. Frames stored
// as changes mark what stays with that index, often for long stretches: eight
// such indices are passed over at once, and eight without one are painted
// through `lookup` without reading `to`.
template <typename Lookup>
inline void paintRowOverWith(uint32_t* to, const uint8_t* indices, size_t count, const uint32_t* palette,
                             uint8_t transparentIndex, const Lookup& lookup)
{
    constexpr uint64_t ones = 0x0101010101010101ull;
    constexpr uint64_t highs = 0x8080808080808080ull;
    const uint64_t spread = ones * transparentIndex;
    size_t i = 0;
#if defined(__SSE2__)
    // Sixteen at a time first: one compare tells a stretch left as it is.
    const __m128i spread16 = _mm_set1_epi8(char(transparentIndex));
    for (; i + 16 <= count; i += 16) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + i));
        const uint32_t kept = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, spread16)));
        if (kept == 0xFFFF)
            continue;
        if (kept == 0) {
            uint64_t two[2];
            std::memcpy(two, indices + i, 16);
            lookup.paintEight(to + i, indices + i, two[0]);
            lookup.paintEight(to + i + 8, indices + i + 8, two[1]);
            continue;
        }
        for (size_t half = 0; half < 2; ++half) {
            const uint32_t keptHere = (kept >> (8 * half)) & 0xFF;
            const size_t at = i + 8 * half;
            uint64_t eight;
            std::memcpy(&eight, indices + at, 8);
            if (keptHere == 0)
                lookup.paintEight(to + at, indices + at, eight);
            else if (keptHere != 0xFF)
                paintMixedEight(to + at, indices + at, eight, palette, transparentIndex);
        }
    }
#endif
    auto paintGroup = [&](size_t at) {
        uint64_t eight;
        std::memcpy(&eight, indices + at, 8);
        const uint64_t differ = eight ^ spread; // a zero byte where the index is transparent
        if (differ == 0)
            return;
        if (((differ - ones) & ~differ & highs) == 0)
            lookup.paintEight(to + at, indices + at, eight);
        else
            paintMixedEight(to + at, indices + at, eight, palette, transparentIndex);
    };
    for (; i + 8 <= count; i += 8)
        paintGroup(i);
    // A row's last few pixels: painting a pixel twice gives what painting it
    // once gives (its colour, or what was there), so the row's last eight
    // are painted as a group, over pixels done already.
    if (i < count && count >= 8) {
        paintGroup(count - 8);
        return;
    }
    for (; i < count; ++i)
        to[i] = indices[i] == transparentIndex ? to[i] : palette[indices[i]];
}

inline void paintPaletteRowOver(uint32_t* to, const uint8_t* indices, size_t count, const uint32_t* palette,
                                uint8_t transparentIndex)
{
    paintRowOverWith(to, indices, count, palette, transparentIndex, paletteLookup{palette});
}
