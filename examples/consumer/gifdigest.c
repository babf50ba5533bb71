/* gifdigest-c FILE: a C program using the installed library through its C
 * interface alone. It prints every frame's digest (digest.h) as a reader on
 * the whole file gives it, and checks on the way what a player relies on:
 * the file fed to an incremental decoder in 4 KiB pieces gives the same
 * frames, painted from their changed rectangles in premultiplied BGRA; a
 * seek to every frame, backwards, gives the frame stepping gave. Exit
 * status 1 when the file did not decode or a check failed. */
#include <X11/Xlib.h>
#include <pellandor/pellandor.h>
#include <platform/platform.h>

#include <stdlib.h>
#include <string.h>

#include "digest.h"

/* The frames' hashes as stepping gave them. */
static uint64_t* steppedHashes;

static int fail(const char* what, pellandor_result result)
{
    fprintf(stderr, "gifdigest-c: %s: %s\n", what, pellandor_result_name(result));
    return 1;
}

static uint8_t* readFile(const char* path, size_t* length)
{
    FILE* in = fopen(path, "rb");
    if (!in)
        return NULL;
    size_t capacity = 1 << 16;
    uint8_t* bytes = malloc(capacity);
    *length = 0;
    size_t got;
    while (bytes && (got = fread(bytes + *length, 1, capacity - *length, in)) > 0) {
        *length += got;
        if (*length == capacity)
            bytes = realloc(bytes, capacity *= 2);
    }
    fclose(in);
    return bytes;
}

/* Premultiplied BGRA back to straight RGBA: exact where alpha is 0 or 255,
 * which is all a GIF has. */
static void straighten(const uint8_t* bgra, uint8_t* rgba, size_t pixels)
{
    for (size_t p = 0; p < pixels; ++p) {
        rgba[4 * p] = bgra[4 * p + 2];
        rgba[4 * p + 1] = bgra[4 * p + 1];
        rgba[4 * p + 2] = bgra[4 * p];
        rgba[4 * p + 3] = bgra[4 * p + 3];
    }
}

/* The file in 4 KiB pieces, frames painted into a buffer of our own. */
static int checkIncremental(const uint8_t* bytes, size_t length, int frames)
{
    pellandor_options options;
    pellandor_options_init(&options);
    options.format = PELLANDOR_FORMAT_BGRA_PREMULTIPLIED;
    pellandor_decoder* decoder = pellandor_decoder_new(&options);
    if (!decoder)
        return fail("decoder", PELLANDOR_OUT_OF_MEMORY);
    uint8_t* buffer = NULL;
    uint8_t* rgba = NULL;
    int given = 0, bad = 0;
    size_t at = 0;
    pellandor_info info = {0};
    for (;;) {
        /* The first frame on the decoder's canvas, the next ones painted
         * into our buffer over the frame before. */
        pellandor_frame frame;
        pellandor_result r = buffer ? pellandor_decoder_next_into(decoder, buffer, (size_t)info.width * 4, &frame)
                                    : pellandor_decoder_next(decoder, &frame);
        if (r == PELLANDOR_OK && !buffer) {
            pellandor_decoder_info(decoder, &info);
            buffer = malloc((size_t)info.width * info.height * 4);
            rgba = malloc((size_t)info.width * info.height * 4);
            memcpy(buffer, frame.pixels, (size_t)info.width * info.height * 4);
        }
        if (r == PELLANDOR_OK) {
            straighten(buffer, rgba, (size_t)info.width * info.height);
            if (given >= frames ||
                consumerHash(rgba, (size_t)info.width * info.height * 4) != steppedHashes[given])
                bad = 1;
            ++given;
        } else if (r == PELLANDOR_NEED_MORE_DATA) {
            if (at == length) {
                pellandor_decoder_finish(decoder);
                continue;
            }
            size_t piece = length - at < 4096 ? length - at : 4096;
            pellandor_decoder_append(decoder, bytes + at, piece);
            at += piece;
        } else {
            if (r != PELLANDOR_END)
                bad = 1;
            break;
        }
    }
    pellandor_decoder_close(decoder);
    free(buffer);
    free(rgba);
    if (bad || given != frames) {
        fprintf(stderr, "gifdigest-c: in 4 KiB pieces: %d frames of %d, %s\n", given, frames,
                bad ? "differing" : "equal");
        return 1;
    }
    return 0;
}

static int checkSeeks(pellandor_reader* reader, int frames, int width, int height)
{
    for (int i = frames - 1; i >= 0; --i) {
        pellandor_frame frame;
        pellandor_result r = pellandor_reader_seek(reader, i, &frame);
        if (r != PELLANDOR_OK)
            return fail("seek", r);
        if (consumerHash(frame.pixels, (size_t)width * height * 4) != steppedHashes[i]) {
            fprintf(stderr, "gifdigest-c: frame %d by seeking differs\n", i);
            return 1;
        }
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: gifdigest-c FILE\n");
        return 2;
    }
    (void)sizeof(Display*); /* Xlib's names and ours side by side */
    pellandor_reader* reader;
    pellandor_result r = pellandor_reader_open_file(argv[1], NULL, &reader);
    if (r != PELLANDOR_OK) {
        fprintf(stderr, "gifdigest-c: %s (%s)\n", pellandor_reader_problem(reader), pellandor_result_name(r));
        pellandor_reader_close(reader);
        return 1;
    }
    pellandor_info info;
    pellandor_reader_info(reader, &info);
    steppedHashes = calloc((size_t)info.frame_count + 1, sizeof *steppedHashes);
    int frames = 0;
    pellandor_frame frame;
    while ((r = pellandor_reader_next(reader, &frame)) == PELLANDOR_OK && frames < info.frame_count) {
        consumerPrintFrame(frame.index, info.width, info.height, frame.delay_ms, frame.pixels);
        steppedHashes[frames++] = consumerHash(frame.pixels, (size_t)info.width * info.height * 4);
    }
    int status = r == PELLANDOR_END ? 0 : fail("next", r);
    if (status == 0)
        status = checkSeeks(reader, frames, info.width, info.height);
    pellandor_reader_close(reader);

    size_t length = 0;
    uint8_t* bytes = readFile(argv[1], &length);
    if (status == 0 && bytes)
        status = checkIncremental(bytes, length, frames);
    free(bytes);
    free(steppedHashes);
    return status;
}
