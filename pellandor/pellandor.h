/* The library's C interface: GIF animations decoded into frames through
 * plain structs and opaque handles, every name prefixed pellandor_ (macros
 * PELLANDOR_). Every call returns a pellandor_result or a handle that is null
 * on failure; nothing is thrown, nothing is printed. Any thread may call,
 * one handle per thread at a time.
 *
 * The C++ interface, <pellandor/animation.h>, is the same component; this
 * one is built over it and gives the same frames. */
#ifndef PELLANDOR_PELLANDOR_H
#define PELLANDOR_PELLANDOR_H

#include <stddef.h>
#include <stdint.h>

/* What the shared library exports; empty for a program using it (and in the
 * static library, so that a plugin linking it exports none of it). */
#if defined(PELLANDOR_SHARED_BUILD) && defined(__GNUC__)
#define PELLANDOR_EXPORT __attribute__((visibility("default")))
#else
#define PELLANDOR_EXPORT
#endif

/* The library's version as this header knows it; pellandor_version gives
 * the loaded library's, "MAJOR.MINOR.PATCH". */
#define PELLANDOR_VERSION_MAJOR 1
#define PELLANDOR_VERSION_MINOR 0
#define PELLANDOR_VERSION_PATCH 0

#ifdef __cplusplus
extern "C" {
#endif

PELLANDOR_EXPORT const char* pellandor_version(void);

/* How a call ended. The values are stable: new ones are added at the end. */
typedef enum pellandor_result {
    PELLANDOR_OK = 0,
    /* The last frame was given: nothing more in this play. */
    PELLANDOR_END = 1,
    /* Incremental input: the next frame is not complete yet; append more. */
    PELLANDOR_NEED_MORE_DATA = 2,
    /* The bytes do not start with a GIF header. */
    PELLANDOR_NOT_A_GIF = 3,
    /* A GIF that ends before its first image is complete (or before its
     * screen descriptor or colour table). */
    PELLANDOR_TRUNCATED = 4,
    /* A GIF whose blocks cannot be read as an image stream (classic rules:
     * a stream the handheld would not load). */
    PELLANDOR_DAMAGED = 5,
    /* A GIF with no image at all. */
    PELLANDOR_NO_IMAGE = 6,
    /* One of the caller's limits was passed: pellandor_reader_limit says which. */
    PELLANDOR_LIMIT_PASSED = 7,
    PELLANDOR_OUT_OF_MEMORY = 8,
    /* A null handle or pointer, a size that cannot be, a frame past the end. */
    PELLANDOR_BAD_ARGUMENT = 9,
    /* The file could not be opened, or is not a regular file. */
    PELLANDOR_CANNOT_OPEN = 10,
    /* The file was opened but could not be read to its end. */
    PELLANDOR_CANNOT_READ = 11
} pellandor_result;

/* Which of the caller's limits stopped a stream. */
typedef enum pellandor_limit {
    PELLANDOR_LIMIT_NONE = 0,
    PELLANDOR_LIMIT_PIXELS_PER_FRAME = 1,
    PELLANDOR_LIMIT_FRAMES = 2,
    PELLANDOR_LIMIT_DECODED_BYTES = 3,
    PELLANDOR_LIMIT_IMAGES = 4,
    PELLANDOR_LIMIT_DECODED_PIXELS = 5,
    PELLANDOR_LIMIT_HELD_BYTES = 6,
    PELLANDOR_LIMIT_FILE_BYTES = 7,
    /* A limit this header does not name yet: the problem text names it. */
    PELLANDOR_LIMIT_OTHER = 8
} pellandor_limit;

/* A constant name for each value ("ok", "needMoreData", "notAGif", ...;
 * "pixelsPerFrame", ...), "unknown" for a value not listed. */
PELLANDOR_EXPORT const char* pellandor_result_name(pellandor_result result);
PELLANDOR_EXPORT const char* pellandor_limit_name(pellandor_limit limit);

/* How a stream is read and framed (see <pellandor/animation.h>): standard,
 * as browsers show GIFs; classic, the handheld's behaviour byte for byte;
 * gif89a, read as standard reads and framed as the GIF89a text reads. */
typedef enum pellandor_rules {
    PELLANDOR_RULES_STANDARD = 0,
    PELLANDOR_RULES_CLASSIC = 1,
    PELLANDOR_RULES_GIF89A = 2
} pellandor_rules;

/* The pixels of a frame, 4 bytes each, rows top to bottom. */
typedef enum pellandor_format {
    /* Red, green, blue, alpha; straight alpha. */
    PELLANDOR_FORMAT_RGBA = 0,
    /* Blue, green, red, alpha, the colours multiplied by alpha (what Cairo,
     * Skia and Qt paint from on a little-endian machine). */
    PELLANDOR_FORMAT_BGRA_PREMULTIPLIED = 1
} pellandor_format;

/* What a stream may cost, checked before the memory is taken (the C++
 * interface's `limits`, which says more). */
typedef struct pellandor_limits {
    uint64_t pixels_per_frame; /* the logical screen's and each image's pixels */
    uint64_t frames;           /* displayed frames of one play */
    uint64_t decoded_bytes;    /* RGBA bytes of every frame of one play */
    uint64_t images;           /* images the stream lists */
    uint64_t decoded_pixels;   /* the pixels of all the images together */
    uint64_t held_bytes;       /* what one reader holds at once */
    uint64_t file_bytes;       /* a file's bytes (pellandor_reader_open_file) */
} pellandor_limits;

typedef struct pellandor_options {
    pellandor_rules rules;
    pellandor_format format;
    pellandor_limits limits;
    /* Threads a reader may decode images on ahead of its frames (1: its
     * caller's alone; the C++ interface's limits::threads). */
    uint32_t threads;
} pellandor_options;

/* The defaults: standard rules, RGBA, limits that admit any ordinary GIF. */
PELLANDOR_EXPORT void pellandor_options_init(pellandor_options* options);

/* A rectangle of a frame, from its top left corner. */
typedef struct pellandor_rect {
    int32_t x, y, width, height;
} pellandor_rect;

typedef struct pellandor_info {
    int32_t width, height; /* the logical screen: every frame's size */
    int32_t frame_count;   /* frames of one play (incremental input: so far) */
    int32_t plays;         /* how often the animation plays; 0: for ever */
    int32_t seek_interval; /* a seek builds at most this many frames (see pellandor_reader_seek) */
    int32_t image_count;   /* images of the stream (0 under classic rules) */
} pellandor_info;

/* One displayed frame. */
typedef struct pellandor_frame {
    int32_t index;    /* from 0 */
    int32_t delay_ms; /* as the file gives it */
    /* Where this frame may differ from the frame given before it: every
     * changed pixel lies inside. The whole frame for frame 0, after a
     * rewind and after a seek. */
    pellandor_rect changed;
    /* The frame, in the reader's format: stride bytes per row. Owned by the
     * reader or decoder and valid until the next call on it (into a caller's
     * buffer: that buffer). A reader gives every frame of its own (by
     * pellandor_reader_next and pellandor_reader_seek) at one address, which
     * holds the frame given last until the reader is closed: a caller may
     * keep that address and read each frame there without a copy. */
    const uint8_t* pixels;
    size_t stride;
} pellandor_frame;

/* A reader of a whole stream: frames one at a time, seeking, the images. */
typedef struct pellandor_reader pellandor_reader;

/* Opens a reader on a file, or on `length` bytes that are read during the
 * call and not kept (the caller may free them once it returns). options may
 * be null (the defaults). The result says how the open went; *reader is set
 * whatever it says (null only for PELLANDOR_OUT_OF_MEMORY or a null
 * `reader`), so that pellandor_reader_problem can say more: close it either
 * way. */
PELLANDOR_EXPORT pellandor_result pellandor_reader_open_file(const char* path, const pellandor_options* options,
                                                             pellandor_reader** reader);
PELLANDOR_EXPORT pellandor_result pellandor_reader_open_bytes(const uint8_t* bytes, size_t length,
                                                              const pellandor_options* options,
                                                              pellandor_reader** reader);
/* The same on `length` bytes that the caller keeps, unchanged and where they
 * are, until it closes the reader: the reader decodes each image where it
 * lies in them and holds no copy of their data (pellandor_reader_open_bytes
 * holds one, and pellandor_reader_open_file reads the file's bytes where
 * they lie, in a buffer of its own). */
PELLANDOR_EXPORT pellandor_result pellandor_reader_open_kept_bytes(const uint8_t* bytes, size_t length,
                                                                   const pellandor_options* options,
                                                                   pellandor_reader** reader);
/* Frees the reader and everything it handed out; null is allowed. */
PELLANDOR_EXPORT void pellandor_reader_close(pellandor_reader* reader);

PELLANDOR_EXPORT pellandor_result pellandor_reader_info(const pellandor_reader* reader, pellandor_info* info);

/* The next frame, on the reader's own canvas, where every frame of the
 * reader comes (see pellandor_frame). PELLANDOR_END after the last frame of
 * a play (pellandor_reader_rewind starts the next one), or the failure that
 * stopped the reader. Costs the frame's own drawing, plus (for
 * PELLANDOR_FORMAT_BGRA_PREMULTIPLIED) converting its changed rectangle. */
PELLANDOR_EXPORT pellandor_result pellandor_reader_next(pellandor_reader* reader, pellandor_frame* frame);
/* The next frame painted into the caller's buffer (height rows of `stride`
 * bytes): only frame->changed is written, so the buffer must hold the frame
 * this call gave before (anything for frame 0, after a rewind or a seek,
 * which paint the whole frame). */
PELLANDOR_EXPORT pellandor_result pellandor_reader_next_into(pellandor_reader* reader, uint8_t* pixels,
                                                             size_t stride, pellandor_frame* frame);
/* Frame `index` on the reader's canvas, exactly as stepping there gives it.
 * Cost: the frames from the nearest start at or before it to it, a start
 * being the frame the reader is on, a saved canvas, or a key frame, which
 * needs no saved canvas: one whose first image covers the whole canvas
 * opaquely (and is not put back by disposal 3), or that follows an image
 * whose disposal clears the whole canvas. From its first seek on, the
 * reader saves a canvas every seek_interval frames as it first passes them,
 * so a seek builds at most seek_interval - 1 frames once the reader has
 * been there, and at first the frames since the furthest it reached or the
 * nearest key frame; seeking to the next frame or to frame 0 builds one.
 * The canvases are kept as 16 x 16 tiles: of a saved canvas the tiles that
 * changed since the start before it, and of every start the tiles the
 * frames after it change, copied before they change. Moving the canvas to
 * a start copies the tiles that differ from the frame on it (where those
 * kept do not link the two: the key frame before it is built again, or a
 * whole canvas copied). Once the frames after a start change more than a
 * quarter of the canvas, canvases are saved whole up to the next key frame.
 * All of it is held to 32 MiB. A frame the file makes look like a key frame
 * whose first image's data falls short is built once more than that.
 * Classic rules: every frame is built at load, a seek is a copy.
 * PELLANDOR_BAD_ARGUMENT for an index past the last frame. */
PELLANDOR_EXPORT pellandor_result pellandor_reader_seek(pellandor_reader* reader, int32_t index,
                                                        pellandor_frame* frame);
/* Back before frame 0: the next call of pellandor_reader_next gives frame 0. */
PELLANDOR_EXPORT pellandor_result pellandor_reader_rewind(pellandor_reader* reader);

/* PELLANDOR_OK while the reader is sound, else why it stopped, the limit
 * passed when that is PELLANDOR_LIMIT_PASSED, and the reason as text ("" while
 * sound); valid until the reader is closed. */
PELLANDOR_EXPORT pellandor_result pellandor_reader_status(const pellandor_reader* reader);
PELLANDOR_EXPORT pellandor_limit pellandor_reader_limit(const pellandor_reader* reader);
PELLANDOR_EXPORT const char* pellandor_reader_problem(const pellandor_reader* reader);
/* The stream's warnings so far, in the order found, each valid until the
 * reader is closed. */
PELLANDOR_EXPORT size_t pellandor_reader_warning_count(const pellandor_reader* reader);
PELLANDOR_EXPORT const char* pellandor_reader_warning(const pellandor_reader* reader, size_t index);

/* One image of the stream as the file has it (standard rules). */
typedef struct pellandor_image {
    pellandor_rect rect;     /* on the logical screen, as the file gives it (not clipped) */
    int32_t interlaced;      /* 1: the rows are in the file's four passes */
    const uint8_t* indices;  /* colour indices in the order the file stores them */
    size_t length;           /* at most rect.width x rect.height; fewer when the data falls short */
    int32_t damaged;         /* 1: the image's data was short or broken */
    const uint8_t* palette;  /* the table in force (local, else global): red, green, blue */
    int32_t palette_entries; /* 0: no table (the image draws nothing) */
    int32_t transparent;     /* the transparent index; -1: none */
    int32_t disposal;        /* 0 to 7, from the image's graphic control */
    int32_t delay_ms;
    int32_t frame; /* the displayed frame that shows it */
} pellandor_image;

/* Image `index` (from 0, below info.image_count), decoded; its pointers are
 * valid until the next call on the reader. */
PELLANDOR_EXPORT pellandor_result pellandor_reader_image(pellandor_reader* reader, int32_t index,
                                                         pellandor_image* image);

/* Incremental input: a decoder that takes the stream's bytes as they come
 * and gives each frame as soon as the bytes for it are in; its frames are
 * exactly those of a reader on the whole stream. It copies the bytes it is
 * given (the caller may free them once append returns) and, each time a
 * frame has come complete that the caller asks for, parses the blocks that
 * have come since it last did, each block once; then it lets go of their
 * bytes, keeping of them each image's compressed data until its frame has
 * been given (what the C++ streamDecoder says in full; under classic rules
 * every byte is kept). The limits are checked on what has come: a stream
 * a reader refuses is refused, once the bytes that show it are in, after the frames before them. */
typedef struct pellandor_decoder pellandor_decoder;

/* options may be null. Null only when memory runs out. */
PELLANDOR_EXPORT pellandor_decoder* pellandor_decoder_new(const pellandor_options* options);
PELLANDOR_EXPORT void pellandor_decoder_close(pellandor_decoder* decoder);
/* `length` more bytes of the stream. */
PELLANDOR_EXPORT pellandor_result pellandor_decoder_append(pellandor_decoder* decoder, const uint8_t* bytes,
                                                           size_t length);
/* No more bytes will come: the stream ends where its bytes do. Under the
 * standard and gif89a rules a stream whose trailer has come needs no call of
 * this; the classic rules read blocks otherwise than a walk to the trailer
 * does, and build every frame from the whole stream, so under them the
 * frames come once this is called. */
PELLANDOR_EXPORT pellandor_result pellandor_decoder_finish(pellandor_decoder* decoder);
/* The next frame on the decoder's canvas (as pellandor_reader_next), or
 * PELLANDOR_NEED_MORE_DATA while its bytes are not all in, or PELLANDOR_END
 * once the stream has ended (its trailer came under the standard and gif89a
 * rules, or pellandor_decoder_finish was called) and every frame was given,
 * or the failure that stopped it. */
PELLANDOR_EXPORT pellandor_result pellandor_decoder_next(pellandor_decoder* decoder, pellandor_frame* frame);
/* As pellandor_reader_next_into. */
PELLANDOR_EXPORT pellandor_result pellandor_decoder_next_into(pellandor_decoder* decoder, uint8_t* pixels,
                                                              size_t stride, pellandor_frame* frame);
/* The size and frames known so far (PELLANDOR_NEED_MORE_DATA before the
 * screen descriptor has come). */
PELLANDOR_EXPORT pellandor_result pellandor_decoder_info(const pellandor_decoder* decoder, pellandor_info* info);
/* As the reader's: PELLANDOR_OK while the decoder is sound, else why it
 * stopped, the limit passed, the reason as text, and the warnings so far. */
PELLANDOR_EXPORT pellandor_result pellandor_decoder_status(const pellandor_decoder* decoder);
PELLANDOR_EXPORT pellandor_limit pellandor_decoder_limit(const pellandor_decoder* decoder);
PELLANDOR_EXPORT const char* pellandor_decoder_problem(const pellandor_decoder* decoder);
PELLANDOR_EXPORT size_t pellandor_decoder_warning_count(const pellandor_decoder* decoder);
PELLANDOR_EXPORT const char* pellandor_decoder_warning(const pellandor_decoder* decoder, size_t index);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* PELLANDOR_PELLANDOR_H */
