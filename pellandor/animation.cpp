// The whole animation at once: a frameReader read to its end, every frame
// kept. The limits are the reader's, checked before the first frame is built.
#include <new>

#include "pellandor/animation.h"
#include "pellandor/capiOptions.h"

namespace pellandor {
namespace {

animation failed(result code, std::string why)
{
    animation result{false, 0, 0, 1, {}, {}, code, limit::none};
    try {
        result.warnings.push_back(std::move(why));
    } catch (const std::bad_alloc&) {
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
        frameReader reader(bytes, length, ruleSet, bounds);
        animation result{false, reader.width(), reader.height(), reader.plays(), {}, {}};
        result.frames.reserve(std::size_t(reader.frameCount()));
        frame next{};
        while (reader.next(next))
            result.frames.push_back(std::move(next));
        result.ok = reader.problem().empty() && !result.frames.empty();
        result.warnings = reader.warnings();
        result.status = result.ok ? pellandor::result::ok : reader.status();
        if (!result.ok && result.status == pellandor::result::ok)
            result.status = pellandor::result::damaged; // read, but nothing could be shown
        result.passedLimit = reader.passedLimit();
        return result;
    } catch (const std::bad_alloc&) {
        return failed(result::outOfMemory, "out of memory");
    }
}

animation loadAnimation(const std::string& path, rules ruleSet) { return loadAnimation(path, ruleSet, limits()); }

animation loadAnimation(const std::string& path, rules ruleSet, const limits& bounds)
{
    try {
        std::vector<std::uint8_t> bytes;
        std::string why;
        const result read = readStreamFile(path, bytes, why);
        if (read != result::ok)
            return failed(read, why);
        return decodeAnimation(bytes.data(), bytes.size(), ruleSet, bounds);
    } catch (const std::bad_alloc&) {
        return failed(result::outOfMemory, "out of memory");
    }
}

} // namespace pellandor
