// The GIF tests' helpers: allocation failures, the reference decoder and the
// random code streams.
#include "tests/gif/gifTestSupport.h"

#include <ostream>
#include <string>

#include "gif/gifMemory.h"

namespace {
std::function<bool(uint64_t, size_t)> currentRule;
uint64_t allocationNumber = 0;
gifAllocationFilter previousFilter = nullptr;

bool applyRule(size_t size) { return currentRule(allocationNumber++, size); }
} // namespace

failingAllocations::failingAllocations(std::function<bool(uint64_t, size_t)> rule)
{
    currentRule = std::move(rule);
    allocationNumber = 0;
    previousFilter = setGifAllocationFilter(&applyRule);
}

failingAllocations::~failingAllocations()
{
    setGifAllocationFilter(previousFilter);
    currentRule = nullptr;
}

std::function<bool(uint64_t, size_t)> failingAllocations::ofSize(size_t size)
{
    return [size](uint64_t, size_t asked) { return asked == size; };
}

std::function<bool(uint64_t, size_t)> failingAllocations::all()
{
    return [](uint64_t, size_t) { return true; };
}

namespace {
struct widthRule {
    uint32_t rootCount;
    uint16_t initialWidth;
    explicit widthRule(uint16_t minimumCodeSize)
        : rootCount(minimumCodeSize >= 2 && minimumCodeSize <= 7 ? 1u << minimumCodeSize : 256),
          initialWidth(uint16_t(minimumCodeSize + 1))
    {
    }
    static bool growsAt(uint64_t tableSize)
    {
        return tableSize >= 4 && tableSize <= 2048 && (tableSize & (tableSize - 1)) == 0;
    }
    static uint32_t mask(uint16_t width) { return width >= 16 ? 0xFFFFu : (1u << width) - 1; }
};
} // namespace

lzwOutcome referenceDecode(const std::vector<uint8_t>& data, uint16_t minimumCodeSize, uint32_t limit)
{
    lzwOutcome outcome;
    outcome.result = 1;
    widthRule rule(minimumCodeSize);
    const uint32_t clearCode = rule.rootCount;
    const uint32_t endCode = rule.rootCount + 1;
    std::vector<std::vector<uint8_t>> table;
    uint16_t width = rule.initialWidth;
    uint64_t position = 0;
    const uint64_t totalBits = uint64_t(data.size()) * 8;

    auto roots = [&] {
        table.clear();
        for (uint32_t code = 0; code < rule.rootCount; ++code)
            table.push_back({uint8_t(code)});
        table.push_back({uint8_t(clearCode), uint8_t(clearCode >> 8)});
        table.push_back({uint8_t(endCode), uint8_t(endCode >> 8)});
        width = rule.initialWidth;
    };
    auto read = [&] {
        uint32_t code = 0;
        int bitsRead = width < 16 ? width : 16;
        for (int bit = 0; bit < bitsRead; ++bit) {
            uint64_t at = position + bit;
            if (at < totalBits && ((data[at / 8] >> (at % 8)) & 1))
                code |= 1u << bit;
        }
        position += width;
        return code;
    };
    auto emit = [&](const std::vector<uint8_t>& text) {
        for (uint8_t byte : text)
            if (limit == 0 || outcome.indices.size() < limit)
                outcome.indices.push_back(byte);
    };
    auto missing = [&](uint32_t code) {
        outcome.messages.push_back({"gifDecompressor - error - no string at:", std::to_string(code)});
        outcome.result = 0;
    };
    uint32_t previous = 0;
    // true when the first code ends decoding
    auto first = [&] {
        for (;;) {
            uint32_t code = read();
            if (code == clearCode) {
                roots();
                continue;
            }
            if (code == endCode)
                return true;
            if (code >= table.size()) {
                missing(code);
                return true;
            }
            emit(table[code]);
            previous = code;
            return false;
        }
    };

    roots();
    bool done = first();
    while (!done) {
        uint32_t code = read();
        if (code == clearCode) {
            roots();
            done = first();
        } else if (code == endCode) {
            done = true;
        } else {
            if (code < table.size()) {
                emit(table[code]);
                if (previous >= table.size()) {
                    missing(previous);
                    break;
                }
                std::vector<uint8_t> entry = table[previous];
                entry.push_back(table[code][0]);
                table.push_back(entry);
            } else {
                if (previous >= table.size()) {
                    missing(previous);
                    break;
                }
                std::vector<uint8_t> entry = table[previous];
                entry.push_back(entry[0]);
                table.push_back(entry);
                emit(entry);
            }
            previous = code;
            if (widthRule::growsAt(table.size()))
                ++width;
        }
        if (position >= totalBits)
            done = true;
    }
    return outcome;
}

std::vector<uint8_t> packCodes(const std::vector<std::pair<uint32_t, uint16_t>>& codes)
{
    std::vector<uint8_t> bytes;
    uint64_t bit = 0;
    for (auto [code, width] : codes) {
        for (uint32_t k = 0; k < width; ++k, ++bit) {
            if (bit / 8 >= bytes.size())
                bytes.push_back(0);
            if (k < 32 && ((code >> k) & 1))
                bytes[bit / 8] |= uint8_t(1u << (bit % 8));
        }
    }
    return bytes;
}

std::vector<uint8_t> packWithWidthRule(uint16_t minimumCodeSize, const std::vector<uint32_t>& codes)
{
    widthRule rule(minimumCodeSize);
    std::vector<std::pair<uint32_t, uint16_t>> packed;
    uint64_t tableSize = rule.rootCount + 2;
    uint16_t width = rule.initialWidth;
    bool first = true;
    for (uint32_t code : codes) {
        packed.push_back({code, width});
        if (code == rule.rootCount) {
            tableSize = rule.rootCount + 2;
            width = rule.initialWidth;
            first = true;
        } else if (first) {
            first = false;
        } else {
            ++tableSize;
            if (widthRule::growsAt(tableSize))
                ++width;
        }
    }
    return packCodes(packed);
}

std::vector<uint8_t> randomCodeStream(std::mt19937& random, uint16_t minimumCodeSize, int codes, double clearRate,
                                      double strayRate)
{
    widthRule rule(minimumCodeSize);
    std::uniform_real_distribution<double> chance(0, 1);
    std::vector<std::pair<uint32_t, uint16_t>> packed;
    uint64_t tableSize = rule.rootCount + 2;
    uint16_t width = rule.initialWidth;
    bool first = true;
    auto pick = [&](uint64_t below) {
        return uint32_t(std::uniform_int_distribution<uint64_t>(0, below - 1)(random));
    };
    auto push = [&](uint32_t code) { packed.push_back({code, width}); };
    for (int i = 0; i < codes; ++i) {
        uint32_t mask = widthRule::mask(width);
        if (chance(random) < clearRate) {
            push(rule.rootCount);
            tableSize = rule.rootCount + 2;
            width = rule.initialWidth;
            first = true;
            continue;
        }
        uint32_t code;
        if (chance(random) < strayRate && tableSize < mask) {
            code = uint32_t(tableSize) + 1 + pick(mask - tableSize);
        } else if (first) {
            code = pick(rule.rootCount < mask + 1 ? rule.rootCount : mask + 1);
        } else {
            uint64_t span = tableSize + 1 < uint64_t(mask) + 1 ? tableSize + 1 : uint64_t(mask) + 1;
            do
                code = pick(span);
            while (code == rule.rootCount || code == rule.rootCount + 1);
        }
        push(code);
        if (first) {
            first = false;
        } else {
            ++tableSize;
            if (widthRule::growsAt(tableSize))
                ++width;
        }
    }
    return packCodes(packed);
}

std::vector<uint8_t> streamStart(uint16_t width, uint16_t height, uint8_t packed)
{
    return {'G',
            'I',
            'F',
            '8',
            '9',
            'a',
            uint8_t(width),
            uint8_t(width >> 8),
            uint8_t(height),
            uint8_t(height >> 8),
            packed,
            0,
            0};
}

void append(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
}

std::ostream& operator<<(std::ostream& out, const lzwOutcome& outcome)
{
    out << "result " << outcome.result << ", " << outcome.indices.size() << " indices [";
    for (size_t i = 0; i < outcome.indices.size() && i < 24; ++i)
        out << (i ? " " : "") << int(outcome.indices[i]);
    out << (outcome.indices.size() > 24 ? " ...]" : "]");
    for (const recordedMessage& message : outcome.messages)
        out << ", box \"" << message.caption << "\": \"" << message.text << "\"";
    return out;
}
