/* Wuffs, the GIF decoder known for speed, as peerBench times it: decoding
 * every frame of a stream held in memory to colour indices, and loading every
 * frame as a whole picture the way the displayer keeps them. Plain C, since
 * Wuffs is compiled as C in wuffsPeer.c alone. A decoder made by
 * wuffsPeerCreate keeps its buffers between calls, as a program decoding many
 * files would; the calls return 1 on success and 0 when Wuffs refuses the
 * stream or memory runs out. */
#ifndef PELLANDOR_BENCH_WUFFS_PEER_H
#define PELLANDOR_BENCH_WUFFS_PEER_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct wuffsPeer wuffsPeer;

wuffsPeer* wuffsPeerCreate(void);
void wuffsPeerDestroy(wuffsPeer* peer);

/* Every frame decoded to indices (INDEXED__BGRA_BINARY) into one canvas of
 * the screen's size; `indexBytes` receives the frames' pixels, summed. */
int wuffsPeerDecodeToIndices(wuffsPeer* peer, const uint8_t* data, size_t size, uint64_t* indexBytes);

/* Every frame composited to BGRA_PREMUL with its disposal, then copied out
 * into a picture of its own that is kept until the end of the call, as the
 * displayer keeps its frames; `frames` receives their number. */
int wuffsPeerLoadCopyingFrames(wuffsPeer* peer, const uint8_t* data, size_t size, int* frames);

/* Every frame composited to BGRA_PREMUL with its disposal into the one
 * canvas, in place, as a player shows them one after another: no copies are
 * kept; `frames` receives their number. */
int wuffsPeerLoadInPlace(wuffsPeer* peer, const uint8_t* data, size_t size, int* frames);

#ifdef __cplusplus
}
#endif

#endif
