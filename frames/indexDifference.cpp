// Finding where two rows of indices differ, sixteen or thirty-two indices a
// compare: most of a repeated image is what the image before held.
#include "frames/indexDifference.h"

#if defined(__SSE2__)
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

uint32_t firstDifference(const uint8_t* now, const uint8_t* before, uint32_t from, uint32_t count)
{
    uint32_t x = from;
#if defined(__SSE2__)
    for (; x + 32 <= count; x += 32) {
        const __m128i low = _mm_cmpeq_epi8(sixteenAt(now + x), sixteenAt(before + x));
        const __m128i high = _mm_cmpeq_epi8(sixteenAt(now + x + 16), sixteenAt(before + x + 16));
        if (_mm_movemask_epi8(_mm_and_si128(low, high)) != 0xFFFF)
            break;
    }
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
