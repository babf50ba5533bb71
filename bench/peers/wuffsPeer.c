/* The Wuffs peer (see wuffsPeer.h), through Wuffs' public API only: its
 * image and frame configurations, pixel buffers, work buffer and the
 * disposal each frame configuration names. */
#include "bench/peers/wuffsPeer.h"

#include <stdlib.h>
#include <string.h>

#define WUFFS_IMPLEMENTATION
#define WUFFS_CONFIG__MODULES
#define WUFFS_CONFIG__MODULE__BASE
#define WUFFS_CONFIG__MODULE__GIF
#define WUFFS_CONFIG__MODULE__LZW
#include "wuffs-v0.3.c"

/* Buffers that only grow, so that repeated calls allocate nothing. */
typedef struct {
    uint8_t* bytes;
    size_t size;
} growingBlock;

/* Returns 1 once the block holds at least `size` bytes. On failure the old bytes and size stay in
   place, so the block can still be used and freed. Growth may move the bytes, which invalidates
   pointers taken earlier. */
static int ensureBlock(growingBlock* block, size_t size)
{
    if (size <= block->size)
        return 1;
    uint8_t* grown = (uint8_t*)realloc(block->bytes, size ? size : 1);
    if (!grown)
        return 0;
    block->bytes = grown;
    block->size = size;
    return 1;
}

/* What survives between calls: the memory of the decoder and of three blocks. Their contents do
   not carry over, since each decode initialises the decoder again. */
struct wuffsPeer {
    wuffs_gif__decoder* decoder;
    growingBlock pixels; /* the canvas, with the palette for indices */
    growingBlock workspace;
    growingBlock previous; /* the canvas saved for a frame that restores it */
};

wuffsPeer* wuffsPeerCreate(void)
{
    /* Zeroed blocks matter: the first realloc then acts as malloc, and destroying a peer that
       never decoded frees only null pointers. */
    wuffsPeer* peer = (wuffsPeer*)calloc(1, sizeof(wuffsPeer));
    if (!peer)
        return NULL;
    peer->decoder = (wuffs_gif__decoder*)malloc(sizeof__wuffs_gif__decoder());
    if (!peer->decoder) {
        free(peer);
        return NULL;
    }
    return peer;
}

void wuffsPeerDestroy(wuffsPeer* peer)
{
    if (!peer)
        return;
    free(peer->decoder);
    free(peer->pixels.bytes);
    free(peer->workspace.bytes);
    free(peer->previous.bytes);
    free(peer);
}

/* Starts a decode of `data`: the decoder initialised, the image
 * configuration read, the canvas of `format` and the work buffer ready. */
static int startDecode(wuffsPeer* peer, wuffs_base__io_buffer* source, uint32_t format,
                       wuffs_base__pixel_buffer* canvas, wuffs_base__slice_u8* work)
{
    /* Initialising on every call lets the same memory decode a new stream, even after a decode
       that failed midway. The flag skips zeroing the decoder's large internal buffers. */
    wuffs_base__status status =
        wuffs_gif__decoder__initialize(peer->decoder, sizeof__wuffs_gif__decoder(), WUFFS_VERSION,
                                       WUFFS_INITIALIZE__LEAVE_INTERNAL_BUFFERS_UNINITIALIZED);
    if (!wuffs_base__status__is_ok(&status))
        return 0;
    wuffs_base__image_config config;
    status = wuffs_gif__decoder__decode_image_config(peer->decoder, &config, source);
    if (!wuffs_base__status__is_ok(&status))
        return 0;
    uint32_t width = wuffs_base__pixel_config__width(&config.pixcfg);
    uint32_t height = wuffs_base__pixel_config__height(&config.pixcfg);
    /* Replaces the pixel format the stream reported with the caller's, keeping its size. The
       length below depends on it: a 10 x 10 canvas takes 400 bytes as BGRA, but 100 plus a
       1024-byte palette as indices. */
    wuffs_base__pixel_config__set(&config.pixcfg, format, WUFFS_BASE__PIXEL_SUBSAMPLING__NONE, width, height);
    uint64_t canvasBytes = wuffs_base__pixel_config__pixbuf_len(&config.pixcfg);
    uint64_t workBytes = wuffs_gif__decoder__workbuf_len(peer->decoder).max_incl;
    /* Both blocks must grow before the slices are made, because the slices point into them. The
       canvas and work slice therefore stay valid only until these blocks next grow. */
    if (!ensureBlock(&peer->pixels, (size_t)canvasBytes) || !ensureBlock(&peer->workspace, (size_t)workBytes))
        return 0;
    status = wuffs_base__pixel_buffer__set_from_slice(
        canvas, &config.pixcfg, wuffs_base__make_slice_u8(peer->pixels.bytes, (size_t)canvasBytes));
    if (!wuffs_base__status__is_ok(&status))
        return 0;
    *work = wuffs_base__make_slice_u8(peer->workspace.bytes, (size_t)workBytes);
    return 1;
}

int wuffsPeerDecodeToIndices(wuffsPeer* peer, const uint8_t* data, size_t size, uint64_t* indexBytes)
{
    *indexBytes = 0;
    /* The final argument marks the buffer as the complete input, so a truncated stream ends in an
       error instead of a request for more data. */
    wuffs_base__io_buffer source = wuffs_base__ptr_u8__reader((uint8_t*)data, size, true);
    wuffs_base__pixel_buffer canvas;
    wuffs_base__slice_u8 work;
    if (!startDecode(peer, &source, WUFFS_BASE__PIXEL_FORMAT__INDEXED__BGRA_BINARY, &canvas, &work))
        return 0;
    /* Summed locally, so the caller's value stays 0 if any frame fails. */
    uint64_t total = 0;
    for (;;) {
        wuffs_base__frame_config frame;
        wuffs_base__status status = wuffs_gif__decoder__decode_frame_config(peer->decoder, &frame, &source);
        /* The end of the stream is reported as a note, which does not count as ok, so it has to be
           tested before the error check. */
        if (status.repr == wuffs_base__note__end_of_data)
            break;
        if (!wuffs_base__status__is_ok(&status))
            return 0;
        /* Each frame overwrites the same canvas without disposal, as only the indices are wanted. */
        status = wuffs_gif__decoder__decode_frame(peer->decoder, &canvas, &source, WUFFS_BASE__PIXEL_BLEND__SRC,
                                                  work, NULL);
        if (!wuffs_base__status__is_ok(&status))
            return 0;
        wuffs_base__rect_ie_u32 bounds = wuffs_base__frame_config__bounds(&frame);
        /* Counts the frame's own rectangle, not the canvas: frames of 100 x 50 and 20 x 10 add up
           to 5200. The cast makes the product 64-bit. */
        total += (uint64_t)wuffs_base__rect_ie_u32__width(&bounds) * wuffs_base__rect_ie_u32__height(&bounds);
    }
    *indexBytes = total;
    return 1;
}

/* Clears `bounds` of a BGRA_PREMUL canvas to transparent black. */
static void clearRect(wuffs_base__table_u8 plane, wuffs_base__rect_ie_u32 bounds)
{
    /* Four bytes a pixel; transparent black is zero in all of them, so a memset per row is enough. */
    size_t rowBytes = (size_t)wuffs_base__rect_ie_u32__width(&bounds) * 4;
    for (uint32_t y = bounds.min_incl_y; y < bounds.max_excl_y && y < plane.height; ++y)
        memset(plane.ptr + (size_t)y * plane.stride + (size_t)bounds.min_incl_x * 4, 0, rowBytes);
}

/* Every frame composited onto the one canvas with its disposal; `keepCopies`:
 * each frame is also copied out into a picture of its own, kept until the
 * end of the call. */
static int loadFrames(wuffsPeer* peer, const uint8_t* data, size_t size, int keepCopies, int* frames)
{
    *frames = 0;
    wuffs_base__io_buffer source = wuffs_base__ptr_u8__reader((uint8_t*)data, size, true);
    wuffs_base__pixel_buffer canvas;
    wuffs_base__slice_u8 work;
    if (!startDecode(peer, &source, WUFFS_BASE__PIXEL_FORMAT__BGRA_PREMUL, &canvas, &work))
        return 0;
    wuffs_base__table_u8 plane = wuffs_base__pixel_buffer__plane(&canvas, 0);
    size_t canvasBytes = (size_t)plane.stride * plane.height;
    /* Reserved up front at full canvas size, so saving and restoring inside the loop are plain
       copies that need no allocation. */
    if (!ensureBlock(&peer->previous, canvasBytes))
        return 0;
    /* The block may still hold the previous call's last picture, which the first frame would
       otherwise be blended onto. */
    memset(plane.ptr, 0, canvasBytes);

    uint8_t** kept = NULL;
    int count = 0, ok = 1;
    /* With no disposal to begin with, the first pass undoes nothing. */
    wuffs_base__animation_disposal lastDisposal = WUFFS_BASE__ANIMATION_DISPOSAL__NONE;
    wuffs_base__rect_ie_u32 lastBounds = {0, 0, 0, 0};
    for (;;) {
        wuffs_base__frame_config frame;
        wuffs_base__status status = wuffs_gif__decoder__decode_frame_config(peer->decoder, &frame, &source);
        if (status.repr == wuffs_base__note__end_of_data)
            break;
        if (!wuffs_base__status__is_ok(&status)) {
            ok = 0;
            break;
        }
        /* The last frame's disposal, then this one's saved state. */
        if (lastDisposal == WUFFS_BASE__ANIMATION_DISPOSAL__RESTORE_BACKGROUND)
            clearRect(plane, lastBounds);
        else if (lastDisposal == WUFFS_BASE__ANIMATION_DISPOSAL__RESTORE_PREVIOUS)
            memcpy(plane.ptr, peer->previous.bytes, canvasBytes);
        /* Remembered for the next pass, because a frame is disposed of only when another follows.
           The save below must come after the earlier frame's disposal and before this frame is
           drawn, or a later restore would bring back the wrong pixels. */
        lastDisposal = wuffs_base__frame_config__disposal(&frame);
        lastBounds = wuffs_base__frame_config__bounds(&frame);
        if (lastDisposal == WUFFS_BASE__ANIMATION_DISPOSAL__RESTORE_PREVIOUS)
            memcpy(peer->previous.bytes, plane.ptr, canvasBytes);

        /* Overwriting replaces the canvas pixels, transparent ones included; blending lets the
           canvas show through them. */
        wuffs_base__pixel_blend blend = wuffs_base__frame_config__overwrite_instead_of_blend(&frame)
                                            ? WUFFS_BASE__PIXEL_BLEND__SRC
                                            : WUFFS_BASE__PIXEL_BLEND__SRC_OVER;
        status = wuffs_gif__decoder__decode_frame(peer->decoder, &canvas, &source, blend, work, NULL);
        if (!wuffs_base__status__is_ok(&status)) {
            ok = 0;
            break;
        }
        if (!keepCopies) {
            ++count;
            continue;
        }
        uint8_t** more = (uint8_t**)realloc(kept, sizeof(uint8_t*) * (size_t)(count + 1));
        uint8_t* picture = (uint8_t*)malloc(canvasBytes);
        /* A successful realloc has already released the old array, so the new pointer is taken
           even when the picture's allocation failed; the cleanup then frees the right one. */
        if (more)
            kept = more;
        if (!more || !picture) {
            free(picture);
            ok = 0;
            break;
        }
        memcpy(picture, plane.ptr, canvasBytes);
        /* The array owns the picture from here, and `count` covers only pictures that were fully
           copied. */
        kept[count++] = picture;
    }
    /* When no copies are kept, `count` still rises but `kept` stays null, hence the second test.
       Failed decodes pass through here too. */
    for (int i = 0; i < count && kept; ++i)
        free(kept[i]);
    free(kept);
    *frames = count;
    /* On failure inside the loop, `frames` holds the number completed before it. */
    return ok;
}

/* The cost includes one allocation and one full-canvas copy per frame, and freeing them all before
   returning. */
int wuffsPeerLoadCopyingFrames(wuffsPeer* peer, const uint8_t* data, size_t size, int* frames)
{
    return loadFrames(peer, data, size, 1, frames);
}

/* Leaves each frame only on the shared canvas, where the next one draws over it. */
int wuffsPeerLoadInPlace(wuffsPeer* peer, const uint8_t* data, size_t size, int* frames)
{
    return loadFrames(peer, data, size, 0, frames);
}
