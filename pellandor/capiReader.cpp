// The C interface's reader: a frameReader and the frame it hands out in the
// caller's format. No exception leaves a call: each is caught and given back
// as PELLANDOR_OUT_OF_MEMORY.
#include <new>

#include "pellandor/capiFrames.h"
#include "pellandor/capiOptions.h"
#include "pellandor/readerState.h"

// Gives C callers a frameReader over a whole stream, from bytes in memory or from a file. The open
// calls build the reader through newReader and hand it over through opened; next, next_into and
// seek move it and share stepped to describe the frame. A file that cannot be read still yields a
// reader, built on no bytes, whose file fields hold the reason. The status, limit and problem
// calls look at those fields first and ask the inner reader only when the file was read.
struct pellandor_reader {
    explicit pellandor_reader(pellandor::frameReader&& from, pellandor_format in)
        : reader(std::move(from)), format(in)
    {
    }
    // A file's bytes, which the reader reads where they lie: before it, so
    // that they go after it.
    pellandor::streamFile file;
    pellandor::frameReader reader;
    pellandor_format format;
    std::vector<std::uint8_t> converted; // the canvas in `format`, when it is not RGBA
    std::string fileProblem;             // why the file could not be read, when it could not
    pellandor_result fileResult = PELLANDOR_OK;
    pellandor_limit fileLimit = PELLANDOR_LIMIT_NONE;
};

namespace {

using pellandor::result;

// Converts by number, so result and pellandor_result must keep the same values in the same places.
pellandor_result cResult(result r) { return pellandor_result(r); }

// A reader on the bytes, or null without the memory; `kept`: bytes that stay
// until the reader is closed, read where they lie.
pellandor_reader* newReader(const std::uint8_t* bytes, std::size_t length, const pellandor_options& options,
                            bool kept = false)
{
    const pellandor::rules rules = pellandor::rulesOf(options);
    const pellandor::limits bounds = pellandor::limitsOf(options);
    // The nothrow makes only a failed allocation of this struct give null. The frameReader is
    // built as its argument and may throw, so calls to newReader belong inside a try.
    return new (std::nothrow)
        pellandor_reader(kept ? pellandor::frameReader(pellandor::keptBytes{}, bytes, length, rules, bounds)
                              : pellandor::frameReader(bytes, length, rules, bounds),
                         options.format);
}

// The reader is handed over even when the result is an error, so that the caller can ask it for
// the problem; the caller must then close it too. Only a failed allocation leaves null here.
pellandor_result opened(pellandor_reader* made, pellandor_reader** reader)
{
    *reader = made;
    if (!made)
        return PELLANDOR_OUT_OF_MEMORY;
    // The file's result goes first: a reader built on no bytes has a status of its own, which
    // would hide why the file was not read.
    return made->fileResult != PELLANDOR_OK ? made->fileResult : cResult(made->reader.status());
}

// The frame after a step (ok) or why there was none.
pellandor_result stepped(pellandor_reader* r, bool moved, pellandor_frame* frame, std::uint8_t* into,
                         std::size_t stride)
{
    // No step while the status is still ok means the frames have run out. In both cases `frame` is
    // left as it was.
    if (!moved)
        return r->reader.status() == result::ok ? PELLANDOR_END : cResult(r->reader.status());
    const pellandor::canvasView view = pellandor::viewOf(r->reader);
    if (into)
        pellandor::paintFrame(view, r->format, into, stride, frame);
    else
        pellandor::giveFrame(view, r->format, r->converted, frame);
    return PELLANDOR_OK;
}

bool strideFits(const pellandor_reader* r, std::size_t stride)
{
    // Four bytes a pixel: a canvas 10 wide needs a stride of at least 40. The sum is done in
    // size_t so that it does not overflow 32-bit signed arithmetic on the way.
    return stride >= std::size_t(r->reader.width()) * 4;
}

} // namespace

extern "C" {

pellandor_result pellandor_reader_open_bytes(const uint8_t* bytes, size_t length, const pellandor_options* options,
                                             pellandor_reader** reader)
{
    if (!reader)
        return PELLANDOR_BAD_ARGUMENT;
    *reader = nullptr;
    try {
        return opened(newReader(bytes, length, pellandor::optionsOrDefaults(options)), reader);
    } catch (...) {
        return PELLANDOR_OUT_OF_MEMORY;
    }
}

// The caller keeps ownership: the bytes must stay in place and unchanged until the reader is
// closed, and close does not free them.
pellandor_result pellandor_reader_open_kept_bytes(const uint8_t* bytes, size_t length,
                                                  const pellandor_options* options, pellandor_reader** reader)
{
    if (!reader)
        return PELLANDOR_BAD_ARGUMENT;
    *reader = nullptr;
    try {
        return opened(newReader(bytes, length, pellandor::optionsOrDefaults(options), true), reader);
    } catch (...) {
        return PELLANDOR_OUT_OF_MEMORY;
    }
}

pellandor_result pellandor_reader_open_file(const char* path, const pellandor_options* options,
                                            pellandor_reader** reader)
{
    if (!reader)
        return PELLANDOR_BAD_ARGUMENT;
    *reader = nullptr;
    try {
        // Settled before the read, because the file size limit is one of the options.
        const pellandor_options chosen = pellandor::optionsOrDefaults(options);
        pellandor::streamFile file;
        std::string why;
        // A null path must not reach readStreamFile, since a std::string cannot be made from it.
        // `why` then stays empty, and the text is set below.
        const result read =
            path ? pellandor::readStreamFile(path, chosen.limits.file_bytes, file, why) : result::badArgument;
        if (read != result::ok) {
            pellandor_reader* made = newReader(nullptr, 0, chosen);
            if (made) {
                made->fileResult = cResult(read);
                // The inner reader never saw the file, so its own passedLimit could not name this
                // limit.
                made->fileLimit = read == result::limitPassed ? PELLANDOR_LIMIT_FILE_BYTES : PELLANDOR_LIMIT_NONE;
                made->fileProblem = path ? why : "no path";
            }
            return opened(made, reader);
        }
        // A reader that decodes its images as it goes keeps the file's bytes
        // and reads them where they lie; the classic one has built every
        // frame once it is open, and needs them no more.
        const bool keeps = gifSwitchesOf(pellandor::gifRulesOf(pellandor::rulesOf(chosen))).readsLikeBrowsers;
        // The reader is made while `file` still owns the bytes. Moving `file` afterwards passes on
        // the pointer without moving the bytes, so the address the reader holds stays good. When
        // they are not kept, they are freed on return.
        pellandor_reader* made = newReader(file.bytes.get(), file.length, chosen, keeps);
        if (made && keeps)
            made->file = std::move(file);
        return opened(made, reader);
    } catch (...) {
        return PELLANDOR_OUT_OF_MEMORY;
    }
}

void pellandor_reader_close(pellandor_reader* reader) { delete reader; }

pellandor_result pellandor_reader_info(const pellandor_reader* r, pellandor_info* info)
{
    if (!r || !info)
        return PELLANDOR_BAD_ARGUMENT;
    info->width = r->reader.width();
    info->height = r->reader.height();
    info->frame_count = r->reader.frameCount();
    info->plays = r->reader.plays();
    info->seek_interval = r->reader.seekInterval();
    info->image_count = r->reader.imageCount();
    // OK even for a reader that failed to open; ask pellandor_reader_status whether the numbers
    // mean anything.
    return PELLANDOR_OK;
}

pellandor_result pellandor_reader_next(pellandor_reader* r, pellandor_frame* frame)
{
    if (!r || !frame)
        return PELLANDOR_BAD_ARGUMENT;
    try {
        return stepped(r, r->reader.advance(), frame, nullptr, 0);
    } catch (...) {
        return PELLANDOR_OUT_OF_MEMORY;
    }
}

pellandor_result pellandor_reader_next_into(pellandor_reader* r, uint8_t* pixels, size_t stride,
                                            pellandor_frame* frame)
{
    // The stride is checked before the reader advances, so a refused call uses up no frame and can
    // be repeated with a wider stride.
    if (!r || !frame || !pixels || !strideFits(r, stride))
        return PELLANDOR_BAD_ARGUMENT;
    try {
        return stepped(r, r->reader.advance(), frame, pixels, stride);
    } catch (...) {
        return PELLANDOR_OUT_OF_MEMORY;
    }
}

pellandor_result pellandor_reader_seek(pellandor_reader* r, int32_t index, pellandor_frame* frame)
{
    if (!r || !frame)
        return PELLANDOR_BAD_ARGUMENT;
    // Checked before the index, so that a failed reader reports its own failure and not a bad
    // argument.
    if (r->reader.status() != result::ok)
        return cResult(r->reader.status());
    if (index < 0 || index >= r->reader.frameCount())
        return PELLANDOR_BAD_ARGUMENT;
    try {
        const bool reached = r->reader.seek(index);
        // Without this test stepped would report PELLANDOR_END for a frame that could not be
        // reached although nothing had failed.
        if (!reached && r->reader.status() == result::ok)
            return PELLANDOR_BAD_ARGUMENT;
        return stepped(r, reached, frame, nullptr, 0);
    } catch (...) {
        return PELLANDOR_OUT_OF_MEMORY;
    }
}

pellandor_result pellandor_reader_rewind(pellandor_reader* r)
{
    if (!r)
        return PELLANDOR_BAD_ARGUMENT;
    // Hands out no frame; the result is the reader's status after the rewind.
    r->reader.rewind();
    return cResult(r->reader.status());
}

pellandor_result pellandor_reader_status(const pellandor_reader* r)
{
    if (!r)
        return PELLANDOR_BAD_ARGUMENT;
    return r->fileResult != PELLANDOR_OK ? r->fileResult : cResult(r->reader.status());
}

pellandor_limit pellandor_reader_limit(const pellandor_reader* r)
{
    if (!r)
        return PELLANDOR_LIMIT_NONE;
    return r->fileResult != PELLANDOR_OK ? r->fileLimit : pellandor_limit(r->reader.passedLimit());
}

const char* pellandor_reader_problem(const pellandor_reader* r)
{
    if (!r)
        return "no reader";
    return r->fileResult != PELLANDOR_OK ? r->fileProblem.c_str() : r->reader.problem().c_str();
}

size_t pellandor_reader_warning_count(const pellandor_reader* r) { return r ? r->reader.warnings().size() : 0; }

const char* pellandor_reader_warning(const pellandor_reader* r, size_t index)
{
    // With two warnings, indexes 0 and 1 give text and 2 gives null.
    if (!r || index >= r->reader.warnings().size())
        return nullptr;
    return r->reader.warnings()[index].c_str();
}

pellandor_result pellandor_reader_image(pellandor_reader* r, int32_t index, pellandor_image* out)
{
    if (!r || !out)
        return PELLANDOR_BAD_ARGUMENT;
    if (r->reader.status() != result::ok)
        return cResult(r->reader.status());
    try {
        pellandor::image image{};
        // False with an ok status means that the index names no image; otherwise the reader's
        // failure is the answer. `out` is untouched in both cases.
        if (!r->reader.image(index, image))
            return r->reader.status() == result::ok ? PELLANDOR_BAD_ARGUMENT : cResult(r->reader.status());
        out->rect = {image.area.x, image.area.y, image.area.width, image.area.height};
        out->interlaced = image.interlaced;
        // The indices and the palette are passed on without copying their contents; `length` and
        // `palette_entries` tell how far each may be read.
        out->indices = image.indices;
        out->length = image.length;
        out->damaged = image.damaged;
        out->palette = image.palette;
        out->palette_entries = image.paletteEntries;
        out->transparent = image.transparentIndex;
        out->disposal = image.disposal;
        out->delay_ms = image.delayMs;
        out->frame = image.frame;
        return PELLANDOR_OK;
    } catch (...) {
        return PELLANDOR_OUT_OF_MEMORY;
    }
}

} // extern "C"
