// Long streams from short ones (see longStreams.h): a walk over the
// stream's blocks by their lengths alone.
#include "bench/common/longStreams.h"

#include <cstdlib>
#include <cstring>

#include "bench/common/benchFiles.h"

namespace {

// The end of the sub-block chain starting at `at` (past its terminator), or
// `size` when it runs past the end.
size_t chainEnd(const std::vector<uint8_t>& s, size_t at)
{
    while (at < s.size() && s[at] != 0)
        at += size_t(s[at]) + 1;
    return at < s.size() ? at + 1 : s.size();
}

// Past a colour table of the packed field `packed`, when it has one.
size_t pastTable(size_t at, uint8_t packed) { return at + (packed & 0x80 ? 3 * (size_t(2) << (packed & 7)) : 0); }

} // namespace

std::vector<uint8_t> repeatedImages(const std::vector<uint8_t>& s, uint32_t images)
{
    if (s.size() < 13 || images == 0)
        return {};
    size_t at = pastTable(13, s[10]);
    std::vector<uint8_t> prefix(s.begin(), s.begin() + long(std::min(at, s.size())));
    // Each image with the graphic control just before it.
    std::vector<std::vector<uint8_t>> units;
    std::vector<uint8_t> control;
    while (at < s.size() && s[at] != 0x3B) {
        if (s[at] == 0x21 && at + 1 < s.size()) {
            const size_t end = chainEnd(s, at + 2);
            if (s[at + 1] == 0xF9)
                control.assign(s.begin() + long(at), s.begin() + long(end));
            else if (units.empty())
                prefix.insert(prefix.end(), s.begin() + long(at), s.begin() + long(end));
            at = end;
        } else if (s[at] == 0x2C && at + 10 < s.size()) {
            const size_t end = chainEnd(s, pastTable(at + 10, s[at + 9]) + 1);
            units.push_back(control);
            units.back().insert(units.back().end(), s.begin() + long(at), s.begin() + long(end));
            control.clear();
            at = end;
        } else {
            break;
        }
    }
    if (units.empty())
        return {};
    std::vector<uint8_t> out = prefix;
    for (uint32_t i = 0; i < images; ++i)
        out.insert(out.end(), units[i % units.size()].begin(), units[i % units.size()].end());
    out.push_back(0x3B);
    return out;
}
