// The whole animation at once: a frameReader read to its end, every frame
// kept. The limits are the reader's, checked before the first frame is built;
// a file is read by the platform's checked whole-file read (a regular file
// of at most fileBytes, never a block on a fifo or device).
#include "pellandor/animation.h"
#include "pellandor/capiOptions.h"
#include "pellandor/readerState.h"

namespace pellandor {
namespace {

animation failed(result code, limit passed, std::string why)
{
    animation result{false, 0, 0, 1, {}, {}, code, passed};
    try {
        result.warnings.push_back(std::move(why));
    } catch (...) {
        // Out of memory for the reason too: ok false and the code say enough.
    }
    return result;
}

} // namespace

animation decodeAnimation(const std::uint8_t* bytes, std::size_t length, rules ruleSet)
{
    return decodeAnimation(bytes, length, ruleSet, limits());
}

animation decodeAnimation(const std::uint8_t* bytes, std::size_t length, rules ruleSet, const limits& bounds)
{
    try {
        // The bytes stay through the call, which the reader does not outlive.
        frameReader reader(keptBytes{}, bytes, length, ruleSet, bounds);
        // Under classic rules each frame's bitmap is given back once it is
        // copied out, so the frames move from the reader to the result:
        // beside what the reader holds, one frame more at most.
        const bool handsFramesOver = reader.self && reader.self->displayer;
        if (reader.self && reader.problem().empty()) {
            const std::uint64_t frames = std::uint64_t(reader.frameCount());
            const std::uint64_t frameBytes = std::uint64_t(reader.width()) * std::uint64_t(reader.height()) * 4;
            const std::uint64_t kept = handsFramesOver ? frameBytes : frames * frameBytes;
            const std::string over = heldWithinLimits(
                reader.self->heldBytes + kept, std::to_string(frames) + " frames kept and the reader", bounds);
            if (!over.empty())
                reader.self->failLimit(over);
        }
        animation result{false, reader.width(), reader.height(), reader.plays(), {}, {}};
        if (reader.problem().empty())
            result.frames.reserve(std::size_t(reader.frameCount()));
        frame next{};
        while (reader.next(next)) {
            result.frames.push_back(std::move(next));
            if (handsFramesOver)
                releaseClassicFrame(*reader.self);
        }
        result.ok = reader.problem().empty() && !result.frames.empty();
        result.warnings = reader.warnings();
        if (!result.ok && result.warnings.empty())
            result.warnings.push_back("the stream gives no frame");
        result.status = result.ok ? pellandor::result::ok : reader.status();
        if (!result.ok && result.status == pellandor::result::ok)
            result.status = pellandor::result::damaged; // read, but nothing could be shown
        result.passedLimit = reader.passedLimit();
        return result;
    } catch (...) {
        return failed(result::outOfMemory, limit::none, problemOfException());
    }
}

animation loadAnimation(const std::string& path, rules ruleSet) { return loadAnimation(path, ruleSet, limits()); }

animation loadAnimation(const std::string& path, rules ruleSet, const limits& bounds)
{
    try {
        streamFile file;
        std::string why;
        const result read = readStreamFile(path, bounds.fileBytes, file, why);
        if (read != result::ok)
            return failed(read, read == result::limitPassed ? limit::fileBytes : limit::none, why);
        return decodeAnimation(file.bytes.get(), file.length, ruleSet, bounds);
    } catch (...) {
        return failed(result::outOfMemory, limit::none, problemOfException());
    }
}

} // namespace pellandor
