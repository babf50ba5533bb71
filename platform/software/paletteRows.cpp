// The colour-table lookup of 8-bit images, with vector paths chosen at run
// time: the build targets the baseline processor, while the machines that
// draw most have wider vectors.
#include "platform/software/paletteRows.h"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define PELLANDOR_PALETTE_VECTORS 1
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12's AVX-512 header sets its undefined registers from themselves,
// which -Wmaybe-uninitialized reports wherever the intrinsics are inlined.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#else
#define PELLANDOR_PALETTE_VECTORS 0
#endif

namespace {

void convertPlain(const paletteRows& p, uint32_t* __restrict out, const uint8_t* in, int64_t count)
{
    for (int64_t i = 0; i < count; ++i)
        out[i] = p.colours[in[i]];
}

#if PELLANDOR_PALETTE_VECTORS

#define PELLANDOR_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// Byte 16k + 4n + m of the moved indices is index 16n + 4k + m (see below).
struct indexOrderTable {
    alignas(64) uint8_t bytes[64];
    constexpr indexOrderTable() : bytes{}
    {
        for (int k = 0; k < 4; ++k)
            for (int n = 0; n < 4; ++n)
                for (int m = 0; m < 4; ++m)
                    bytes[16 * k + 4 * n + m] = uint8_t(16 * n + 4 * k + m);
    }
};
constexpr indexOrderTable indexOrderBytes;

// The colour table in registers, for 64 pixels at a time: its first 32
// colours whole, and each colour byte's 256-byte plane in four registers.
// Named one by one, not in arrays, so that they stay in registers.
struct vbmiTable {
    __m512i colours0, colours1;
    __m512i b0, b1, b2, b3, g0, g1, g2, g3, r0, r1, r2, r3;
    __m512i indexOrder;

    PELLANDOR_VBMI explicit vbmiTable(const paletteRows& p)
        : colours0(_mm512_loadu_si512(p.colours)), colours1(_mm512_loadu_si512(p.colours + 16)),
          b0(_mm512_loadu_si512(p.planes[0])), b1(_mm512_loadu_si512(p.planes[0] + 64)),
          b2(_mm512_loadu_si512(p.planes[0] + 128)), b3(_mm512_loadu_si512(p.planes[0] + 192)),
          g0(_mm512_loadu_si512(p.planes[1])), g1(_mm512_loadu_si512(p.planes[1] + 64)),
          g2(_mm512_loadu_si512(p.planes[1] + 128)), g3(_mm512_loadu_si512(p.planes[1] + 192)),
          r0(_mm512_loadu_si512(p.planes[2])), r1(_mm512_loadu_si512(p.planes[2] + 64)),
          r2(_mm512_loadu_si512(p.planes[2] + 128)), r3(_mm512_loadu_si512(p.planes[2] + 192)),
          indexOrder(_mm512_load_si512(indexOrderBytes.bytes))
    {
    }
};

// Pixels 0-15, 16-31, 32-47 and 48-63 of 64.
struct sixtyFourPixels {
    __m512i p0, p1, p2, p3;
};

// Sixteen pixels of indices below 32.
PELLANDOR_VBMI __attribute__((always_inline)) inline __m512i smallColours(const vbmiTable& t, __m128i sixteen)
{
    return _mm512_permutex2var_epi32(t.colours0, _mm512_cvtepu8_epi32(sixteen), t.colours1);
}

// When every index is below 32 (2- to 32-colour images), each pixel is one
// dword permute of the first 32 colours. Otherwise each colour byte is
// looked up in its plane, bit 7 of the index picking the half. Unpacking
// the three bytes (and a zero) into pixels works within each 16-byte lane:
// lane k of the n-th unpacked register holds the pixels of lane k's bytes
// 4n..4n+3, so the indices are first moved for those bytes to hold indices
// 16n + 4k.., which puts the pixels in order.
PELLANDOR_VBMI __attribute__((always_inline)) inline sixtyFourPixels lookUpSixtyFour(const vbmiTable& t,
                                                                                     __m512i loaded)
{
    if (_mm512_test_epi8_mask(loaded, _mm512_set1_epi8(char(0xE0))) == 0) {
        return {smallColours(t, _mm512_castsi512_si128(loaded)), smallColours(t, _mm512_extracti32x4_epi32(loaded, 1)),
                smallColours(t, _mm512_extracti32x4_epi32(loaded, 2)),
                smallColours(t, _mm512_extracti32x4_epi32(loaded, 3))};
    }
    const __m512i indices = _mm512_permutex2var_epi8(loaded, t.indexOrder, loaded);
    const __mmask64 upper = _mm512_movepi8_mask(indices);
    const __m512i b = _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(t.b0, indices, t.b1),
                                             _mm512_permutex2var_epi8(t.b2, indices, t.b3));
    const __m512i g = _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(t.g0, indices, t.g1),
                                             _mm512_permutex2var_epi8(t.g2, indices, t.g3));
    const __m512i r = _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(t.r0, indices, t.r1),
                                             _mm512_permutex2var_epi8(t.r2, indices, t.r3));
    const __m512i zero = _mm512_setzero_si512();
    const __m512i bgLow = _mm512_unpacklo_epi8(b, g), bgHigh = _mm512_unpackhi_epi8(b, g);
    const __m512i rLow = _mm512_unpacklo_epi8(r, zero), rHigh = _mm512_unpackhi_epi8(r, zero);
    return {_mm512_unpacklo_epi16(bgLow, rLow), _mm512_unpackhi_epi16(bgLow, rLow), _mm512_unpacklo_epi16(bgHigh, rHigh),
            _mm512_unpackhi_epi16(bgHigh, rHigh)};
}

// Pixels [from, from + 16) of 64 stored from `pixels`: plainly when all of
// them are wanted (`rest` of the 64 are), masked when only some are, not at
// all when none is.
PELLANDOR_VBMI __attribute__((always_inline)) inline void storeSixteen(uint32_t* out, int64_t from, int64_t rest,
                                                                       __mmask64 valid, __m512i pixels)
{
    if (rest >= from + 16)
        _mm512_storeu_si512(out + from, pixels);
    else if (rest > from)
        _mm512_mask_storeu_epi32(out + from, __mmask16(valid >> from), pixels);
}

// 64 pixels at a time, with plain stores: masked stores cost this processor
// family several plain ones (a load of 40 800x600 frames of 2-colour
// images: 6.9 ms against 2.6 ms for the lookups alone). Of a last stretch
// shorter than 64, every whole 16 pixels are stored plainly too, and only
// the pixels past them masked.
PELLANDOR_VBMI void convertVbmi(const paletteRows& p, uint32_t* __restrict out, const uint8_t* in, int64_t count)
{
    const vbmiTable table(p);
    int64_t i = 0;
    for (; i + 64 <= count; i += 64) {
        const sixtyFourPixels looked = lookUpSixtyFour(table, _mm512_loadu_si512(in + i));
        _mm512_storeu_si512(out + i, looked.p0);
        _mm512_storeu_si512(out + i + 16, looked.p1);
        _mm512_storeu_si512(out + i + 32, looked.p2);
        _mm512_storeu_si512(out + i + 48, looked.p3);
    }
    if (i == count)
        return;
    const int64_t rest = count - i;
    const __mmask64 valid = (__mmask64(1) << rest) - 1;
    const sixtyFourPixels looked = lookUpSixtyFour(table, _mm512_maskz_loadu_epi8(valid, in + i));
    storeSixteen(out + i, 0, rest, valid, looked.p0);
    storeSixteen(out + i, 16, rest, valid, looked.p1);
    storeSixteen(out + i, 32, rest, valid, looked.p2);
    storeSixteen(out + i, 48, rest, valid, looked.p3);
}

#define PELLANDOR_AVX2 __attribute__((target("avx2")))

// 32 indices below 16: each colour byte is one shuffle of its plane's first
// 16 entries, and the three (with a zero top byte) are interleaved.
PELLANDOR_AVX2 inline void shuffleThirtyTwo(uint32_t* out, __m256i indices, __m256i blue, __m256i green,
                                            __m256i red)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i b = _mm256_shuffle_epi8(blue, indices);
    const __m256i g = _mm256_shuffle_epi8(green, indices);
    const __m256i r = _mm256_shuffle_epi8(red, indices);
    const __m256i bgLow = _mm256_unpacklo_epi8(b, g), bgHigh = _mm256_unpackhi_epi8(b, g);
    const __m256i rLow = _mm256_unpacklo_epi8(r, zero), rHigh = _mm256_unpackhi_epi8(r, zero);
    // Within each 128-bit lane: pixels 0-3, 4-7, 8-11, 12-15 of that lane.
    const __m256i p0 = _mm256_unpacklo_epi16(bgLow, rLow), p1 = _mm256_unpackhi_epi16(bgLow, rLow);
    const __m256i p2 = _mm256_unpacklo_epi16(bgHigh, rHigh), p3 = _mm256_unpackhi_epi16(bgHigh, rHigh);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(p0, p1, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8), _mm256_permute2x128_si256(p2, p3, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16), _mm256_permute2x128_si256(p0, p1, 0x31));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 24), _mm256_permute2x128_si256(p2, p3, 0x31));
}

// Gathers were measured slower than the plain loop on the processors at
// hand, so stretches with an index of 16 or more take the plain loop.
PELLANDOR_AVX2 void convertAvx2(const paletteRows& p, uint32_t* __restrict out, const uint8_t* in, int64_t count)
{
    __m256i plane[3];
    for (int k = 0; k < 3; ++k)
        plane[k] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p.planes[k])));
    const __m256i blue = plane[0], green = plane[1], red = plane[2];
    const __m256i highBits = _mm256_set1_epi8(char(0xF0));
    int64_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i indices = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        if (_mm256_testz_si256(indices, highBits)) {
            shuffleThirtyTwo(out + i, indices, blue, green, red);
            continue;
        }
        for (int64_t j = i; j < i + 32; ++j)
            out[j] = p.colours[in[j]];
    }
    for (; i < count; ++i)
        out[i] = p.colours[in[i]];
}

using convertFunction = void (*)(const paletteRows&, uint32_t* __restrict, const uint8_t*, int64_t);

struct convertChoice {
    convertFunction convert;
    int64_t shortest; // stretches shorter than this take the plain loop
};

convertChoice chooseConvert()
{
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vbmi"))
        return {convertVbmi, 8};
    if (__builtin_cpu_supports("avx2"))
        return {convertAvx2, 32};
    return {convertPlain, 0};
}

#endif

} // namespace

paletteRows::paletteRows(const uint32_t* table)
{
    std::memcpy(colours, table, sizeof colours);
    for (int i = 0; i < 256; ++i) {
        planes[0][i] = uint8_t(colours[i]);
        planes[1][i] = uint8_t(colours[i] >> 8);
        planes[2][i] = uint8_t(colours[i] >> 16);
    }
}

void paletteRows::convert(uint32_t* __restrict out, const uint8_t* in, int64_t count) const
{
#if PELLANDOR_PALETTE_VECTORS
    static const convertChoice chosen = chooseConvert();
    if (chosen.shortest > 0 && count >= chosen.shortest) {
        chosen.convert(*this, out, in, count);
        return;
    }
#endif
    convertPlain(*this, out, in, count);
}

std::vector<paletteRowsNamedWay> paletteRowsWaysHere()
{
    std::vector<paletteRowsNamedWay> ways = {{"plain", &convertPlain}};
#if PELLANDOR_PALETTE_VECTORS
    if (__builtin_cpu_supports("avx2"))
        ways.push_back({"avx2", &convertAvx2});
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vbmi"))
        ways.push_back({"avx512vbmi", &convertVbmi});
#endif
    return ways;
}
