// The colour-table lookup of 8-bit rows, opaque and over what is there, with
// vector paths chosen at run time.
#include "platform/pixels/paletteRows.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The plain loops are never inlined into the vector ways: compiled for AVX2
// they would be vectorized with gathers, which the processors at hand run
// slower than the plain loop.
__attribute__((noinline)) void convertPlain(const paletteRows& p, uint32_t* __restrict out, const uint8_t* in,
                                            int64_t count)
{
#pragma GCC unroll 8
    for (int64_t i = 0; i < count; ++i)
        out[i] = p.colours[in[i]];
}

// Eight indices of which some are `transparentIndex`: those pixels keep what
// `out` held, the others take their colour; with SSE2 four pixels at a time,
// chosen by a mask rather than a branch per pixel.
void convertMixedEight(const uint32_t* colours, uint32_t* __restrict out, const uint8_t* in, uint64_t eight,
                       uint8_t transparentIndex)
{
#if defined(__SSE2__)
    const __m128i kept8 = _mm_cmpeq_epi8(_mm_cvtsi64_si128(int64_t(eight)), _mm_set1_epi8(char(transparentIndex)));
    const __m128i kept16 = _mm_unpacklo_epi8(kept8, kept8);
    const __m128i keptLow = _mm_unpacklo_epi16(kept16, kept16);
    const __m128i keptHigh = _mm_unpackhi_epi16(kept16, kept16);
    const __m128i low =
        _mm_setr_epi32(int(colours[in[0]]), int(colours[in[1]]), int(colours[in[2]]), int(colours[in[3]]));
    const __m128i high =
        _mm_setr_epi32(int(colours[in[4]]), int(colours[in[5]]), int(colours[in[6]]), int(colours[in[7]]));
    __m128i* at = reinterpret_cast<__m128i*>(out);
    const __m128i oldLow = _mm_loadu_si128(at);
    const __m128i oldHigh = _mm_loadu_si128(at + 1);
    _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(keptLow, oldLow), _mm_andnot_si128(keptLow, low)));
    _mm_storeu_si128(at + 1, _mm_or_si128(_mm_and_si128(keptHigh, oldHigh), _mm_andnot_si128(keptHigh, high)));
#else
    (void)eight;
    for (size_t j = 0; j < 8; ++j)
        out[j] = in[j] == transparentIndex ? out[j] : colours[in[j]];
#endif
}

void convertEight(const uint32_t* colours, uint32_t* __restrict out, const uint8_t* in)
{
#pragma GCC unroll 8
    for (size_t j = 0; j < 8; ++j)
        out[j] = colours[in[j]];
}

// Frames stored as changes mark what stays with the transparent index, often
// for long stretches: sixteen (with SSE2) or eight such indices are passed
// over at once, and eight without one are painted without reading `out`.
__attribute__((noinline)) void convertOverPlain(const paletteRows& p, uint32_t* __restrict out, const uint8_t* in,
                                                int64_t count, uint8_t transparentIndex)
{
    constexpr uint64_t ones = 0x0101010101010101ull;
    constexpr uint64_t highs = 0x8080808080808080ull;
    const uint64_t spread = ones * transparentIndex;
    const uint32_t* colours = p.colours;
    int64_t i = 0;
#if defined(__SSE2__)
    const __m128i spread16 = _mm_set1_epi8(char(transparentIndex));
    for (; i + 16 <= count; i += 16) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const uint32_t kept = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, spread16)));
        if (kept == 0xFFFF)
            continue;
        for (int64_t half = 0; half < 2; ++half) {
            const uint32_t keptHere = (kept >> (8 * half)) & 0xFF;
            const int64_t at = i + 8 * half;
            if (keptHere == 0) {
                convertEight(colours, out + at, in + at);
            } else if (keptHere != 0xFF) {
                uint64_t eight;
                std::memcpy(&eight, in + at, 8);
                convertMixedEight(colours, out + at, in + at, eight, transparentIndex);
            }
        }
    }
#endif
    auto convertGroup = [&](int64_t at) {
        uint64_t eight;
        std::memcpy(&eight, in + at, 8);
        const uint64_t differ = eight ^ spread; // a zero byte where the index is transparent
        if (differ == 0)
            return;
        if (((differ - ones) & ~differ & highs) == 0)
            convertEight(colours, out + at, in + at);
        else
            convertMixedEight(colours, out + at, in + at, eight, transparentIndex);
    };
    for (; i + 8 <= count; i += 8)
        convertGroup(i);
    // The last few pixels: the row's last eight painted as a group, over
    // pixels done already.
    if (i < count && count >= 8) {
        convertGroup(count - 8);
        return;
    }
    for (; i < count; ++i)
        out[i] = in[i] == transparentIndex ? out[i] : colours[in[i]];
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
// colours whole, loaded with the row, and each colour byte's 256-byte plane
// in four registers (the top byte's only when it varies: else a0 holds it in
// every byte), loaded when the row first meets an index of 32 or more, so
// that rows of few colours, often short, do not pay for them. Named one by
// one, not in arrays, so that they stay in registers.
struct vbmiTable {
    const paletteRows& p;
    __m512i colours0, colours1;
    __m512i b0, b1, b2, b3, g0, g1, g2, g3, r0, r1, r2, r3, a0, a1, a2, a3;
    bool planesLoaded = false;

    PELLANDOR_VBMI explicit vbmiTable(const paletteRows& rows)
        : p(rows), colours0(_mm512_load_si512(rows.colours)), colours1(_mm512_load_si512(rows.colours + 16)), b0(),
          b1(), b2(), b3(), g0(), g1(), g2(), g3(), r0(), r1(), r2(), r3(), a0(), a1(), a2(), a3()
    {
    }

    PELLANDOR_VBMI __attribute__((always_inline)) __m512i quarter(int byte, int k) const
    {
        return _mm512_load_si512(p.planes[byte] + 64 * k);
    }

    template <bool oneTop>
    PELLANDOR_VBMI __attribute__((always_inline)) void loadPlanes()
    {
        b0 = quarter(0, 0), b1 = quarter(0, 1), b2 = quarter(0, 2), b3 = quarter(0, 3);
        g0 = quarter(1, 0), g1 = quarter(1, 1), g2 = quarter(1, 2), g3 = quarter(1, 3);
        r0 = quarter(2, 0), r1 = quarter(2, 1), r2 = quarter(2, 2), r3 = quarter(2, 3);
        if (oneTop)
            a0 = _mm512_set1_epi8(char(p.planes[3][0]));
        else
            a0 = quarter(3, 0), a1 = quarter(3, 1), a2 = quarter(3, 2), a3 = quarter(3, 3);
        planesLoaded = true;
    }
};

// Pixels 0-15, 16-31, 32-47 and 48-63 of 64.
struct sixtyFourPixels {
    __m512i pieces[4];
};

// Sixteen pixels of indices below 32.
PELLANDOR_VBMI __attribute__((always_inline)) inline __m512i smallColours(const vbmiTable& t, __m128i sixteen)
{
    return _mm512_permutex2var_epi32(t.colours0, _mm512_cvtepu8_epi32(sixteen), t.colours1);
}

// One colour byte of 64 indices from its plane's four registers, bit 7 of
// the index picking the half.
PELLANDOR_VBMI __attribute__((always_inline)) inline __m512i
planeBytes(__m512i indices, __mmask64 upper, __m512i q0, __m512i q1, __m512i q2, __m512i q3)
{
    return _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(q0, indices, q1),
                                  _mm512_permutex2var_epi8(q2, indices, q3));
}

// When every index is below 32 (2- to 32-colour images), each pixel is one
// dword permute of the first 32 colours. Otherwise each colour byte is
// looked up in its plane. Unpacking the four bytes into pixels works within
// each 16-byte lane: lane k of the n-th unpacked register holds the pixels
// of lane k's bytes 4n..4n+3, so the indices are first moved for those bytes
// to hold indices 16n + 4k.., which puts the pixels in order.
template <bool oneTop>
PELLANDOR_VBMI __attribute__((always_inline)) inline sixtyFourPixels lookUpSixtyFour(vbmiTable& t, __m512i loaded)
{
    if (_mm512_test_epi8_mask(loaded, _mm512_set1_epi8(char(0xE0))) == 0) {
        return {{smallColours(t, _mm512_castsi512_si128(loaded)),
                 smallColours(t, _mm512_extracti32x4_epi32(loaded, 1)),
                 smallColours(t, _mm512_extracti32x4_epi32(loaded, 2)),
                 smallColours(t, _mm512_extracti32x4_epi32(loaded, 3))}};
    }
    if (!t.planesLoaded)
        t.loadPlanes<oneTop>();
    const __m512i indices = _mm512_permutex2var_epi8(loaded, _mm512_load_si512(indexOrderBytes.bytes), loaded);
    const __mmask64 upper = _mm512_movepi8_mask(indices);
    const __m512i b = planeBytes(indices, upper, t.b0, t.b1, t.b2, t.b3);
    const __m512i g = planeBytes(indices, upper, t.g0, t.g1, t.g2, t.g3);
    const __m512i r = planeBytes(indices, upper, t.r0, t.r1, t.r2, t.r3);
    const __m512i a = oneTop ? t.a0 : planeBytes(indices, upper, t.a0, t.a1, t.a2, t.a3);
    const __m512i bgLow = _mm512_unpacklo_epi8(b, g), bgHigh = _mm512_unpackhi_epi8(b, g);
    const __m512i raLow = _mm512_unpacklo_epi8(r, a), raHigh = _mm512_unpackhi_epi8(r, a);
    return {{_mm512_unpacklo_epi16(bgLow, raLow), _mm512_unpackhi_epi16(bgLow, raLow),
             _mm512_unpacklo_epi16(bgHigh, raHigh), _mm512_unpackhi_epi16(bgHigh, raHigh)}};
}

// Sixteen pixels stored plainly at `at`; over what is there, those whose bit
// is set in `kept` keep what `at` held (blended in, not a masked store).
// Returns the sixteen pixels `at` holds afterwards.
template <bool over>
PELLANDOR_VBMI __attribute__((always_inline)) inline __m512i storeSixteen(uint32_t* at, __m512i pixels,
                                                                          __mmask16 kept)
{
    if (over && kept != 0) {
        const __m512i old = _mm512_loadu_si512(at);
        if (kept == 0xFFFF)
            return old;
        pixels = _mm512_mask_blend_epi32(kept, pixels, old);
    }
    _mm512_storeu_si512(at, pixels);
    return pixels;
}

// The indices of `loaded` that keep what is there (none when painting opaquely).
template <bool over>
PELLANDOR_VBMI __attribute__((always_inline)) inline __mmask64 keptOf(__m512i loaded, __m512i spread)
{
    return over ? _mm512_cmpeq_epi8_mask(loaded, spread) : __mmask64(0);
}

// 64 pixels from `out`. Returns the last sixteen as they now stand.
template <bool oneTop, bool over>
PELLANDOR_VBMI __attribute__((always_inline)) inline __m512i paintSixtyFour(vbmiTable& table, uint32_t* out,
                                                                            const uint8_t* in, __m512i spread)
{
    const __m512i loaded = _mm512_loadu_si512(in);
    const __mmask64 kept = keptOf<over>(loaded, spread);
    if (over && kept == ~__mmask64(0))
        return _mm512_loadu_si512(out + 48);
    const sixtyFourPixels looked = lookUpSixtyFour<oneTop>(table, loaded);
    storeSixteen<over>(out, looked.pieces[0], __mmask16(kept));
    storeSixteen<over>(out + 16, looked.pieces[1], __mmask16(kept >> 16));
    storeSixteen<over>(out + 32, looked.pieces[2], __mmask16(kept >> 32));
    return storeSixteen<over>(out + 48, looked.pieces[3], __mmask16(kept >> 48));
}

// A row's last `count` pixels, fewer than 64, from `out`: the indices loaded
// under a mask (loads, unlike stores, cost nothing extra so), the whole
// sixteens stored, and the row's last sixteen put together from the piece
// before (`before` when there is no whole one: the sixteen pixels ahead of
// `out` as they now stand) and the partial piece, whose pixels past the row
// are never stored. No pixel is read back after this row stored it: a load
// that overlaps a store still on its way waits for it.
template <bool oneTop, bool over>
PELLANDOR_VBMI __attribute__((always_inline)) inline void
paintLastStretch(vbmiTable& table, uint32_t* out, const uint8_t* in, int64_t count, __m512i spread, __m512i before)
{
    const __mmask64 valid = (__mmask64(1) << count) - 1;
    const __m512i loaded = _mm512_maskz_loadu_epi8(valid, in);
    const __mmask64 kept = keptOf<over>(loaded, spread) & valid;
    if (over && kept == valid)
        return;
    const sixtyFourPixels looked = lookUpSixtyFour<oneTop>(table, loaded);
    const int64_t whole = count / 16;
    __m512i previous = before;
    for (int64_t k = 0; k < whole; ++k)
        previous = storeSixteen<over>(out + 16 * k, looked.pieces[k], __mmask16(kept >> (16 * k)));
    const int64_t partial = count - 16 * whole;
    if (partial == 0)
        return;
    __m512i last = looked.pieces[whole];
    if (over) {
        const __mmask16 inRow = __mmask16((1u << partial) - 1);
        last = _mm512_mask_blend_epi32(__mmask16(kept >> (16 * whole)), last,
                                       _mm512_maskz_loadu_epi32(inRow, out + 16 * whole));
    }
    const __m512i from = _mm512_add_epi32(_mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                          _mm512_set1_epi32(int(partial)));
    _mm512_storeu_si512(out + count - 16, _mm512_permutex2var_epi32(previous, from, last));
}

// 64 pixels at a time, then the last stretch; rows shorter than sixteen
// take the plain loop.
template <bool oneTop, bool over>
PELLANDOR_VBMI void paintVbmi(const paletteRows& p, uint32_t* __restrict out, const uint8_t* in, int64_t count,
                              uint8_t transparentIndex)
{
    if (count < 16) {
        if (over)
            convertOverPlain(p, out, in, count, transparentIndex);
        else
            convertPlain(p, out, in, count);
        return;
    }
    vbmiTable table(p);
    const __m512i spread = _mm512_set1_epi8(char(transparentIndex));
    __m512i last = _mm512_setzero_si512();
    int64_t i = 0;
    for (; i + 64 <= count; i += 64)
        last = paintSixtyFour<oneTop, over>(table, out + i, in + i, spread);
    if (i < count)
        paintLastStretch<oneTop, over>(table, out + i, in + i, count - i, spread, last);
}

PELLANDOR_VBMI void convertVbmi(const paletteRows& p, uint32_t* __restrict out, const uint8_t* in, int64_t count)
{
    if (p.oneTopByte)
        paintVbmi<true, false>(p, out, in, count, 0);
    else
        paintVbmi<false, false>(p, out, in, count, 0);
}

PELLANDOR_VBMI void convertOverVbmi(const paletteRows& p, uint32_t* __restrict out, const uint8_t* in,
                                    int64_t count, uint8_t transparentIndex)
{
    if (p.oneTopByte)
        paintVbmi<true, true>(p, out, in, count, transparentIndex);
    else
        paintVbmi<false, true>(p, out, in, count, transparentIndex);
}

#define PELLANDOR_AVX2 __attribute__((target("avx2")))

// Eight pixels stored plainly at `at`; over what is there, those whose
// dword of `kept` is all ones keep what `at` held.
template <bool over>
PELLANDOR_AVX2 inline void storeEight(uint32_t* at, __m256i pixels, __m256i kept)
{
    __m256i* to = reinterpret_cast<__m256i*>(at);
    if (over)
        pixels = _mm256_blendv_epi8(pixels, _mm256_loadu_si256(to), kept);
    _mm256_storeu_si256(to, pixels);
}

// 32 indices below 16: each colour byte is one shuffle of its plane's first
// 16 entries, and the four are interleaved. `keptBytes` marks the indices
// that keep what is there.
template <bool over>
PELLANDOR_AVX2 inline void shuffleThirtyTwo(uint32_t* out, __m256i indices, const __m256i* planes,
                                            __m256i keptBytes)
{
    const __m256i b = _mm256_shuffle_epi8(planes[0], indices);
    const __m256i g = _mm256_shuffle_epi8(planes[1], indices);
    const __m256i r = _mm256_shuffle_epi8(planes[2], indices);
    const __m256i a = _mm256_shuffle_epi8(planes[3], indices);
    const __m256i bgLow = _mm256_unpacklo_epi8(b, g), bgHigh = _mm256_unpackhi_epi8(b, g);
    const __m256i raLow = _mm256_unpacklo_epi8(r, a), raHigh = _mm256_unpackhi_epi8(r, a);
    // Within each 128-bit lane: pixels 0-3, 4-7, 8-11, 12-15 of that lane.
    const __m256i p0 = _mm256_unpacklo_epi16(bgLow, raLow), p1 = _mm256_unpackhi_epi16(bgLow, raLow);
    const __m256i p2 = _mm256_unpacklo_epi16(bgHigh, raHigh), p3 = _mm256_unpackhi_epi16(bgHigh, raHigh);
    const __m128i keptLow = _mm256_castsi256_si128(keptBytes), keptHigh = _mm256_extracti128_si256(keptBytes, 1);
    storeEight<over>(out, _mm256_permute2x128_si256(p0, p1, 0x20), _mm256_cvtepi8_epi32(keptLow));
    storeEight<over>(out + 8, _mm256_permute2x128_si256(p2, p3, 0x20),
                     _mm256_cvtepi8_epi32(_mm_srli_si128(keptLow, 8)));
    storeEight<over>(out + 16, _mm256_permute2x128_si256(p0, p1, 0x31), _mm256_cvtepi8_epi32(keptHigh));
    storeEight<over>(out + 24, _mm256_permute2x128_si256(p2, p3, 0x31),
                     _mm256_cvtepi8_epi32(_mm_srli_si128(keptHigh, 8)));
}

PELLANDOR_AVX2 inline __m256i loadThirtyTwo(const uint8_t* in)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
}

// Gathers were measured slower than the plain loop on the processors at
// hand, so stretches with an index of 16 or more, and a row's last few
// pixels, take the plain loop: each such stretch in one call, as long as it
// runs, for rows of 256 colours pay a call per row rather than per group.
template <bool over>
PELLANDOR_AVX2 void paintAvx2(const paletteRows& p, uint32_t* __restrict out, const uint8_t* in, int64_t count,
                              uint8_t transparentIndex)
{
    __m256i planes[4];
    for (int k = 0; k < 4; ++k)
        planes[k] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(p.planes[k])));
    const __m256i highBits = _mm256_set1_epi8(char(0xF0));
    const __m256i spread = _mm256_set1_epi8(char(transparentIndex));
    int64_t i = 0;
    while (i + 32 <= count) {
        const __m256i indices = loadThirtyTwo(in + i);
        if (_mm256_testz_si256(indices, highBits)) {
            const __m256i keptBytes = over ? _mm256_cmpeq_epi8(indices, spread) : _mm256_setzero_si256();
            if (!over || _mm256_movemask_epi8(keptBytes) != -1)
                shuffleThirtyTwo<over>(out + i, indices, planes, keptBytes);
            i += 32;
            continue;
        }
        int64_t end = i + 32;
        while (end + 32 <= count && !_mm256_testz_si256(loadThirtyTwo(in + end), highBits))
            end += 32;
        if (end + 32 > count)
            end = count;
        // The plain loops are SSE2 code: upper halves left set would slow them.
        _mm256_zeroupper();
        if (over)
            convertOverPlain(p, out + i, in + i, end - i, transparentIndex);
        else
            convertPlain(p, out + i, in + i, end - i);
        i = end;
    }
    _mm256_zeroupper();
    if (over)
        convertOverPlain(p, out + i, in + i, count - i, transparentIndex);
    else
        convertPlain(p, out + i, in + i, count - i);
}

PELLANDOR_AVX2 void convertAvx2(const paletteRows& p, uint32_t* __restrict out, const uint8_t* in, int64_t count)
{
    paintAvx2<false>(p, out, in, count, 0);
}

PELLANDOR_AVX2 void convertOverAvx2(const paletteRows& p, uint32_t* __restrict out, const uint8_t* in,
                                    int64_t count, uint8_t transparentIndex)
{
    paintAvx2<true>(p, out, in, count, transparentIndex);
}

bool hasVbmi()
{
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi");
}

#endif

const paletteRowsNamedWay plainWay = {"plain", &convertPlain, &convertOverPlain};

} // namespace

const paletteRowsNamedWay& paletteRowsChosenWay()
{
    static const paletteRowsNamedWay chosen = [] {
        const std::vector<paletteRowsNamedWay> ways = paletteRowsWaysHere();
        return ways.back();
    }();
    return chosen;
}

paletteRows::paletteRows(const uint32_t* table) { setColours(table); }

void paletteRows::setColours(const uint32_t* table)
{
    std::memcpy(colours, table, sizeof colours);
    // This runs for every image with its own colour table, so sixteen
    // colours at a time where SSE2 is (everywhere on x86-64).
    uint32_t topsDiffer = 0;
    int i = 0;
#if defined(__SSE2__)
    const __m128i lowByte = _mm_set1_epi32(0xFF);
    const __m128i firstTop = _mm_set1_epi32(int(table[0] >> 24));
    __m128i topsDifferHere = _mm_setzero_si128();
    for (; i < 256; i += 16) {
        const __m128i* from = reinterpret_cast<const __m128i*>(colours + i);
        const __m128i c0 = _mm_load_si128(from), c1 = _mm_load_si128(from + 1);
        const __m128i c2 = _mm_load_si128(from + 2), c3 = _mm_load_si128(from + 3);
        auto bytesAt = [&](int shift) {
            auto one = [&](__m128i c) {
                return _mm_and_si128(_mm_srl_epi32(c, _mm_cvtsi32_si128(shift)), lowByte);
            };
            return _mm_packus_epi16(_mm_packs_epi32(one(c0), one(c1)), _mm_packs_epi32(one(c2), one(c3)));
        };
        for (int k = 0; k < 4; ++k)
            _mm_store_si128(reinterpret_cast<__m128i*>(planes[k] + i), bytesAt(8 * k));
        for (const __m128i c : {c0, c1, c2, c3})
            topsDifferHere = _mm_or_si128(topsDifferHere, _mm_xor_si128(_mm_srli_epi32(c, 24), firstTop));
    }
    topsDiffer = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(topsDifferHere, _mm_setzero_si128()))) ^ 0xFFFF;
#endif
    for (; i < 256; ++i) {
        for (int k = 0; k < 4; ++k)
            planes[k][i] = uint8_t(colours[i] >> (8 * k));
        topsDiffer |= (colours[i] ^ colours[0]) >> 24;
    }
    oneTopByte = topsDiffer == 0;
}

void paletteRows::convert(uint32_t* __restrict out, const uint8_t* in, int64_t count) const
{
    paletteRowsChosenWay().convert(*this, out, in, count);
}

void paletteRows::convertOver(uint32_t* __restrict out, const uint8_t* in, int64_t count,
                              uint8_t transparentIndex) const
{
    paletteRowsChosenWay().convertOver(*this, out, in, count, transparentIndex);
}

std::vector<paletteRowsNamedWay> paletteRowsWaysHere()
{
    std::vector<paletteRowsNamedWay> ways = {plainWay};
#if PELLANDOR_PALETTE_VECTORS
    if (__builtin_cpu_supports("avx2"))
        ways.push_back({"avx2", &convertAvx2, &convertOverAvx2});
    if (hasVbmi())
        ways.push_back({"avx512vbmi", &convertVbmi, &convertOverVbmi});
#endif
    return ways;
}
