/* A plugin (a shared object) with the static library linked into it: its
 * one entry point prints a GIF's frame digests, as gifdigest-c does. */
#include <pellandor/pellandor.h>

#include "digest.h"

__attribute__((visibility("default"))) int consumerPluginDigest(const char* path)
{
    pellandor_reader* reader;
    pellandor_result r = pellandor_reader_open_file(path, NULL, &reader);
    pellandor_info info;
    pellandor_reader_info(reader, &info);
    pellandor_frame frame;
    while (r == PELLANDOR_OK && (r = pellandor_reader_next(reader, &frame)) == PELLANDOR_OK)
        consumerPrintFrame(frame.index, info.width, info.height, frame.delay_ms, frame.pixels);
    pellandor_reader_close(reader);
    return r == PELLANDOR_END ? 0 : 1;
}
