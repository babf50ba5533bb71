// Finding where two rows of indices differ, sixteen to sixty-four indices a
// compare: most of a repeated image is what the image before held.
#include "frames/indexDifference.h"

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

#if defined(__SSE2__)
__m128i sixteenAt(const uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

// One bit per index of the sixteen at `now` and `before`, set where they differ.
uint32_t differingOfSixteen(const uint8_t* now, const uint8_t* before)
{
    return ~uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(sixteenAt(now), sixteenAt(before)))) & 0xFFFF;
}
#endif

// Where `now` and `before` first differ at or after `from`, to within a
// block: blocks that match are passed over, sixty-four indices at a time
// where the processor has AVX2, else thirty-two.
uint32_t passEqualBlocksPlain(const uint8_t* now, const uint8_t* before, uint32_t from, uint32_t count)
{
    uint32_t x = from;
#if defined(__SSE2__)
    for (; x + 32 <= count; x += 32) {
        const __m128i low = _mm_cmpeq_epi8(sixteenAt(now + x), sixteenAt(before + x));
        const __m128i high = _mm_cmpeq_epi8(sixteenAt(now + x + 16), sixteenAt(before + x + 16));
        if (_mm_movemask_epi8(_mm_and_si128(low, high)) != 0xFFFF)
            break;
    }
#else
    (void)now, (void)before, (void)count;
#endif
    return x;
}

#if defined(__x86_64__)
#define PELLANDOR_AVX2 __attribute__((target("avx2")))

PELLANDOR_AVX2 inline __m256i thirtyTwoAt(const uint8_t* at)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

PELLANDOR_AVX2 uint32_t passEqualBlocksAvx2(const uint8_t* now, const uint8_t* before, uint32_t from,
                                            uint32_t count)
{
    uint32_t x = from;
    for (; x + 64 <= count; x += 64) {
        const __m256i low = _mm256_cmpeq_epi8(thirtyTwoAt(now + x), thirtyTwoAt(before + x));
        const __m256i high = _mm256_cmpeq_epi8(thirtyTwoAt(now + x + 32), thirtyTwoAt(before + x + 32));
        if (_mm256_movemask_epi8(_mm256_and_si256(low, high)) != -1)
            break;
    }
    return x;
}
#endif

using passEqualBlocksFunction = uint32_t (*)(const uint8_t*, const uint8_t*, uint32_t, uint32_t);

passEqualBlocksFunction choosePassEqualBlocks()
{
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2"))
        return passEqualBlocksAvx2;
#endif
    return passEqualBlocksPlain;
}

uint32_t firstDifference(const uint8_t* now, const uint8_t* before, uint32_t from, uint32_t count)
{
    static const passEqualBlocksFunction passEqualBlocks = choosePassEqualBlocks();
    uint32_t x = passEqualBlocks(now, before, from, count);
#if defined(__SSE2__)
    for (; x + 16 <= count; x += 16)
        if (const uint32_t differing = differingOfSixteen(now + x, before + x))
            return x + uint32_t(__builtin_ctz(differing));
#endif
    for (; x < count; ++x)
        if (now[x] != before[x])
            return x;
    return count;
}

} // namespace

gifIndexStretch nextDifferingStretch(const uint8_t* now, const uint8_t* before, uint32_t from, uint32_t count)
{
    const uint32_t first = firstDifference(now, before, from, count);
    if (first == count)
        return {count, count};
    uint32_t last = first; // the last difference found
    uint32_t x = first + 1;
#if defined(__SSE2__)
    for (; x + 16 <= count; x += 16) {
        if (const uint32_t differing = differingOfSixteen(now + x, before + x))
            last = x + 31 - uint32_t(__builtin_clz(differing));
        else if (x + 16 - (last + 1) >= gifStretchGap)
            return {first, last + 1};
    }
#endif
    for (; x < count; ++x) {
        if (now[x] != before[x])
            last = x;
        else if (x - last >= gifStretchGap)
            break;
    }
    return {first, last + 1};
}
