/* The C loops the Python module's frames are timed against, built as a
 * library that moduleBench.py loads into its own process: the loops and the
 * module then run on one heap. A separate program would not be a fair
 * measure: its heap keeps a freed canvas at hand for the next reader, where
 * Python's process gives it back to the system and the next reader's canvas
 * costs fresh pages, whoever calls the library. */
#include <stddef.h>
#include <stdint.h>

#include <pellandor/pellandor.h>

#define LOOP_EXPORT __attribute__((visibility("default")))

/* Where each frame's pixels are taken, as the module hands them out: kept
 * so the compiler cannot drop the taking. */
static const uint8_t* volatile seenPixels;

/* Opens a reader on the bytes, steps every frame with pellandor_reader_next
 * taking its pixels, and closes it: the frames, or -1 when it did not open. */
LOOP_EXPORT int nextPass(const uint8_t* bytes, size_t length)
{
    pellandor_reader* reader = NULL;
    int frames = -1;
    if (pellandor_reader_open_bytes(bytes, length, NULL, &reader) == PELLANDOR_OK) {
        pellandor_frame frame;
        for (frames = 0; pellandor_reader_next(reader, &frame) == PELLANDOR_OK; ++frames)
            seenPixels = frame.pixels;
    }
    pellandor_reader_close(reader);
    return frames;
}

/* The same with pellandor_reader_next_into, each frame painted into the
 * caller's `canvas` of `size` bytes (kept from pass to pass, as a caller's
 * buffer is): its changed rectangle copied there. -1 when the reader did
 * not open or the canvas is too small. */
LOOP_EXPORT int intoPass(const uint8_t* bytes, size_t length, uint8_t* canvas, size_t size)
{
    pellandor_reader* reader = NULL;
    int frames = -1;
    pellandor_info info;
    if (pellandor_reader_open_bytes(bytes, length, NULL, &reader) == PELLANDOR_OK &&
        pellandor_reader_info(reader, &info) == PELLANDOR_OK &&
        (size_t)info.width * 4 * (size_t)info.height <= size) {
        const size_t stride = (size_t)(info.width > 0 ? info.width : 1) * 4;
        pellandor_frame frame;
        for (frames = 0; pellandor_reader_next_into(reader, canvas, stride, &frame) == PELLANDOR_OK; ++frames)
            seenPixels = frame.pixels;
    }
    pellandor_reader_close(reader);
    return frames;
}
