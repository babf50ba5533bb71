/* What the consumer programs print of a GIF: one line per displayed frame,
 * "frame N WxH delay D fnv1a64 HASH" (the hash of the frame's straight
 * RGBA bytes), so that their output can be compared with `gifframes
 * render`'s frames. */
#ifndef CONSUMER_DIGEST_H
#define CONSUMER_DIGEST_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

static inline uint64_t consumerHash(const uint8_t* bytes, size_t length)
{
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < length; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

static inline void consumerPrintFrame(int index, int width, int height, int delayMs, const uint8_t* rgba)
{
    printf("frame %d %dx%d delay %d fnv1a64 %016llx\n", index, width, height, delayMs,
           (unsigned long long)consumerHash(rgba, (size_t)width * (size_t)height * 4));
}

#endif
