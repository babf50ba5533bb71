// The colour-table lookup of 8-bit images, with an AVX2 path chosen at run
// time: the build targets the baseline processor, while the machines that
// draw most have wider vectors.
#include "platform/software/paletteRows.h"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define PELLANDOR_PALETTE_AVX2 1
#else
#define PELLANDOR_PALETTE_AVX2 0
#endif

namespace {

void convertPlain(const paletteRows& p, uint32_t* __restrict out, const uint8_t* in, int64_t count)
{
    for (int64_t i = 0; i < count; ++i)
        out[i] = p.colours[in[i]];
}

#if PELLANDOR_PALETTE_AVX2

// 32 indices below 16: each colour byte is one shuffle of its plane, and the
// three planes (and a zero top byte) are interleaved into 32 pixels.
__attribute__((target("avx2"))) inline void shuffleThirtyTwo(uint32_t* out, __m256i indices, __m256i blue,
                                                            __m256i green, __m256i red)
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

__attribute__((target("avx2"))) inline void gatherThirtyTwo(uint32_t* out, const uint8_t* in, const uint32_t* colours)
{
    const int* table = reinterpret_cast<const int*>(colours);
    for (int k = 0; k < 32; k += 8) {
        __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + k));
        __m256i pixels = _mm256_i32gather_epi32(table, _mm256_cvtepu8_epi32(eight), 4);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), pixels);
    }
}

__attribute__((target("avx2"))) void convertWide(const paletteRows& p, uint32_t* __restrict out, const uint8_t* in,
                                                 int64_t count)
{
    const __m256i blue = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p.lowPlanes)));
    const __m256i green =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p.lowPlanes + 16)));
    const __m256i red =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p.lowPlanes + 32)));
    const __m256i highBits = _mm256_set1_epi8(char(0xF0));
    int64_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i indices = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        if (_mm256_testz_si256(indices, highBits))
            shuffleThirtyTwo(out + i, indices, blue, green, red);
        else
            gatherThirtyTwo(out + i, in + i, p.colours);
    }
    for (; i < count; ++i)
        out[i] = p.colours[in[i]];
}

using convertFunction = void (*)(const paletteRows&, uint32_t* __restrict, const uint8_t*, int64_t);

convertFunction chooseConvert()
{
    return __builtin_cpu_supports("avx2") ? convertWide : convertPlain;
}

#endif

} // namespace

paletteRows::paletteRows(const uint32_t* table)
{
    std::memcpy(colours, table, sizeof colours);
    for (int i = 0; i < 16; ++i) {
        lowPlanes[i] = uint8_t(colours[i]);
        lowPlanes[16 + i] = uint8_t(colours[i] >> 8);
        lowPlanes[32 + i] = uint8_t(colours[i] >> 16);
    }
}

void paletteRows::convert(uint32_t* __restrict out, const uint8_t* in, int64_t count) const
{
#if PELLANDOR_PALETTE_AVX2
    static const convertFunction chosen = chooseConvert();
    if (count >= 32) {
        chosen(*this, out, in, count);
        return;
    }
#endif
    convertPlain(*this, out, in, count);
}
