// The whole animation at once: a frameReader read to its end, every frame
// kept. The limits are the reader's, checked before the first frame is built.
#include <fstream>
#include <iterator>
#include <new>

#include "pellandor/animation.h"

namespace pellandor {
namespace {

animation failed(std::string why)
{
    animation result{false, 0, 0, 1, {}, {}};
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
        return result;
    } catch (const std::bad_alloc&) {
        return failed("out of memory");
    }
}

animation loadAnimation(const std::string& path, rules ruleSet) { return loadAnimation(path, ruleSet, limits()); }

animation loadAnimation(const std::string& path, rules ruleSet, const limits& bounds)
{
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return failed("cannot open " + path);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>()};
        if (in.bad())
            return failed("cannot read " + path);
        return decodeAnimation(bytes.data(), bytes.size(), ruleSet, bounds);
    } catch (const std::bad_alloc&) {
        return failed("out of memory");
    }
}

} // namespace pellandor
