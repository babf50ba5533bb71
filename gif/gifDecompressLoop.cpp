// The LZW decode loop: GIF's variable-width codes, the clear and end codes,
// the table growth rule and the hand-over of the output buffer.
//
// Table entries are (offset, length) places in the output block (see
// gifDecompressor.h): a new entry is the previous code's string followed by
// the first byte of the current one, and that is exactly the previous output
// extended by one byte, so the entry is the previous output's offset with
// its length plus one. Strings are copied 16 bytes at a time; the block's
// tail gives the copies room to run past the end. An entry's string always
// ends at or before the output's end, so it never overlaps where it is
// copied to.
//
// Two loops share the state: the general one handles every code by the
// rules; the fast one runs the common codes (in the table or the entry they
// add, not clear or end, room in the output, no width growth or table limit
// due, codes of at most 12 bits, the data not near its end) with as few
// tests as that allows, and hands every other code back to the general loop
// untouched. It lives in a function of its own, where all it works on fits
// in registers.
//
// The data is read where it lies: joined, or in the sub-blocks of the stream
// itself (gifCodeData), whose length bytes the code reader steps over. The
// fast loop reads codes within one sub-block's payload and takes the code
// that straddles two from its few gathered bytes, so the bytes are never
// copied to be decoded.
//
// The edges where decoders differ (gifLzwEdges) are all met in the general
// loop, at codes the fast loop never takes: it runs only with a whole margin
// of data left (so every code it reads is complete), hands back every code
// past the last entry, and never takes a first code.
#include <bit>
#include <cstring>

#include "gif/gifDecompressor.h"
#include "gif/gifDecompressorOutput.h"
#include "gif/gifMemory.h"

namespace {
constexpr uint32_t neverGrows = 0xFFFFFFFFu;
// Codes are 16-bit values: once the table size passes 65536 every code is in
// it, so the size is not counted further.
constexpr uint32_t tableSizeCeiling = gifWideTableEntries + 1;

// The table size at which the width next grows by one bit: the next of 4, 8,
// ..., 2048 above `size`.
uint32_t nextGrowthAfter(uint32_t size)
{
    for (uint32_t point = 4; point <= 2048; point *= 2)
        if (point > size)
            return point;
    return neverGrows;
}

#define GIF_ALWAYS_INLINE inline __attribute__((always_inline))

// The bits of a code that count: all of them up to 16, the low 16 of wider ones.
GIF_ALWAYS_INLINE uint32_t codeMask(uint32_t width) { return width >= 16 ? 0xFFFFu : (uint32_t(1) << width) - 1; }

GIF_ALWAYS_INLINE void copy16(uint8_t* to, const uint8_t* from)
{
    uint8_t chunk[16];
    std::memcpy(chunk, from, 16);
    std::memcpy(to, chunk, 16);
}

// Copies `length` bytes that end at or before `to`; may write up to 15 bytes
// past to + length and read up to 15 past from + length.
GIF_ALWAYS_INLINE void copyString(uint8_t* to, const uint8_t* from, uint32_t length)
{
    copy16(to, from);
    for (uint32_t done = 16; done < length; done += 16)
        copy16(to + done, from + done);
}

// The run of data bytes the codes are read from: the whole data when it is
// joined, else one sub-block's payload, which the next follows after its
// length byte.
struct dataRun {
    const uint8_t* data;
    uint32_t length;
    uint32_t after;  // payload bytes in the runs after this one (0: the last)
    uint64_t before; // payload bytes in the runs before it
};

// The first run of `source`.
dataRun firstRun(const gifCodeData& source)
{
    if (!source.inSubBlocks || source.length == 0)
        return {source.data, source.length, 0, 0};
    const uint32_t length = source.data[0] < source.length ? source.data[0] : source.length;
    return {source.data + 1, length, source.length - length, 0};
}

// Steps over the length byte past `run` to the next sub-block (run.after is
// not 0, so that one holds at least one byte).
GIF_ALWAYS_INLINE void nextRun(dataRun& run)
{
    const uint8_t* lengthByte = run.data + run.length;
    run.before += run.length;
    run.data = lengthByte + 1;
    run.length = *lengthByte < run.after ? *lengthByte : run.after;
    run.after -= run.length;
}

// GIF's code stream, least significant bit first, held in a 64-bit buffer
// refilled a word at a time. Bits past the data read as 0. Kept in the
// decode loop's own variables so that the output's byte stores, which may
// alias anything, do not send them back to memory. The buffer holds bits of
// one run only, except while a code that straddles the run's end is taken:
// that code uses up every bit of the run before.
struct codeStream {
    dataRun run;
    uint64_t nextByte; // in the run
    uint64_t bits;
    uint32_t held;
};

// Bits taken from the stream so far: all loaded, less those still held (the
// wide-code skip keeps this true too).
GIF_ALWAYS_INLINE uint64_t bitsTaken(const codeStream& s) { return 8 * (s.run.before + s.nextByte) - s.held; }

// Fills the buffer from the run: up to its end while a run follows it, bits
// of 0 past the end of the last.
GIF_ALWAYS_INLINE void refill(codeStream& s)
{
    if (s.nextByte + 8 <= s.run.length) {
        uint64_t word;
        std::memcpy(&word, s.run.data + s.nextByte, 8);
        if constexpr (std::endian::native == std::endian::big)
            word = __builtin_bswap64(word);
        s.bits |= word << s.held;
        s.nextByte += (63 - s.held) >> 3;
        s.held |= 56;
    } else {
        while (s.held <= 55 && (s.nextByte < s.run.length || s.run.after == 0)) { // at most 63 bits held
            uint64_t byte = s.nextByte < s.run.length ? s.run.data[s.nextByte] : 0;
            s.bits |= byte << s.held;
            s.held += 8;
            ++s.nextByte;
        }
    }
}

// Goes on from bit `position` of the data.
GIF_ALWAYS_INLINE void seekTo(codeStream& s, uint64_t position)
{
    while (s.run.after != 0 && position >= 8 * (s.run.before + s.run.length))
        nextRun(s.run);
    const uint64_t inRun = position - 8 * s.run.before;
    s.nextByte = inRun / 8;
    s.bits = 0;
    s.held = 0;
    refill(s);
    s.bits >>= inRun % 8;
    s.held -= uint32_t(inRun % 8);
}

// The low min(width, 16) bits of the next code (`mask` selects them); all
// `width` bits are used up.
GIF_ALWAYS_INLINE uint32_t takeCode(codeStream& s, uint32_t width, uint32_t mask)
{
    if (s.held < width) {
        refill(s);
        while (__builtin_expect(s.held < width && s.run.after != 0 && s.nextByte == s.run.length, 0)) {
            // The code goes on in the next sub-block.
            s.nextByte = 0;
            nextRun(s.run);
            refill(s);
        }
        if (__builtin_expect(s.held < width, 0)) {
            // Wider than the buffer: keep 16 bits, skip the rest of the code.
            uint32_t code = uint32_t(s.bits) & mask;
            seekTo(s, bitsTaken(s) + width);
            return code;
        }
    }
    uint32_t code = uint32_t(s.bits) & mask;
    s.bits >>= width;
    s.held -= width;
    return code;
}

// Writes the string of `length` bytes at `from` to `to` (`repeat`: the
// length - 1 bytes at `from` and then the first of them again).
GIF_ALWAYS_INLINE void writeString(uint8_t* out, uint32_t to, uint32_t from, uint32_t length, bool repeat)
{
    if (repeat) {
        copyString(out + to, out + from, length - 1);
        out[to + length - 1] = out[from];
    } else {
        copyString(out + to, out + from, length);
    }
}

// Strings of 16 bytes or fewer, the most, take one copy and no loop. Long
// ones stay with 16-byte copies too: memcpy was slower on them, since a
// long string mostly starts just before where it goes (a run of one colour).
GIF_ALWAYS_INLINE void copyLongOrShort(uint8_t* to, const uint8_t* from, uint32_t length)
{
    if (length <= 16)
        copy16(to, from);
    else
        copyString(to, from, length);
}

// The state the decode loop's rare paths work on.
struct decodeRun {
    gifDecompressor& decoder;
    uint32_t rootCount;
    uint32_t limit;        // most bytes kept, never 0
    uint32_t writeEnd = 0; // fast copies go up to here
    int discarding = 0;    // the limit was reached: further output is counted away

    void updateWriteEnd()
    {
        writeEnd = discarding ? decoder.outputLength
                              : (decoder.outputAllocated < limit ? decoder.outputAllocated : limit);
    }

    // The roots' strings (root r is the byte r mod 256), and length 0 for
    // the clear and end codes, which the fast loop so tells from strings
    // without comparing codes.
    void placeRoots()
    {
        for (uint32_t code = 0; code < rootCount; ++code)
            decoder.codeTable[code] = {gifRootOffset(decoder, code & 0xFF), 1};
        decoder.codeTable[rootCount] = {0, 0};
        decoder.codeTable[rootCount + 1] = {0, 0};
    }

    // Grows the block to hold `needed` bytes, in a large step when memory
    // allows; 0 after the failure message.
    int grow(uint32_t needed)
    {
        uint64_t step = decoder.outputAllocated > 65536 ? decoder.outputAllocated : 65536;
        uint64_t wanted = uint64_t(decoder.outputAllocated) + step;
        if (wanted > limit)
            wanted = limit;
        if (wanted < needed)
            wanted = needed;
        if (!gifResizeOutput(decoder, uint32_t(wanted)) &&
            (wanted == needed || !gifResizeOutput(decoder, needed))) {
            gifReportOutputFailure(decoder);
            return 0;
        }
        placeRoots();
        updateWriteEnd();
        return 1;
    }

    // Output that does not fit below writeEnd (decoder.outputLength is
    // current): grow, or keep what the limit allows; 0 after a failure.
    __attribute__((noinline)) int outputSlowly(uint32_t from, uint32_t length, bool repeat)
    {
        if (discarding)
            return 1;
        uint32_t kept = length;
        if (uint64_t(decoder.outputLength) + length > limit)
            kept = limit - decoder.outputLength;
        uint32_t needed = decoder.outputLength + kept;
        const uint32_t tailBefore = decoder.outputAllocated;
        if (needed > decoder.outputAllocated && !grow(needed))
            return 0;
        // A root's string lies in the block's tail, which moves with the
        // block's end when it grows: `from` follows it there.
        if (from >= tailBefore)
            from += decoder.outputAllocated - tailBefore;
        uint8_t* out = decoder.outputBuffer;
        uint32_t copied = repeat && kept == length ? length - 1 : kept;
        std::memmove(out + decoder.outputLength, out + from, copied);
        if (copied < kept)
            out[decoder.outputLength + copied] = out[from];
        decoder.outputLength += kept;
        if (kept < length) {
            discarding = 1;
            updateWriteEnd();
        }
        return 1;
    }

    // An entry that does not fit the table: widens it when codes of more
    // than 12 bits can name entries past 4095, else only counts it. The new
    // table size, or 0 when no memory can be had for a wider table.
    __attribute__((noinline)) uint32_t addEntrySlowly(uint32_t tableSize, uint32_t mask, gifCodeEntry entry)
    {
        if (tableSize == gifBaseTableEntries && decoder.codeTableEntries == gifBaseTableEntries &&
            mask >= gifBaseTableEntries) {
            gifCodeEntry* wide =
                static_cast<gifCodeEntry*>(gifAllocateZeroed(sizeof(gifCodeEntry) * gifWideTableEntries));
            if (!wide)
                return 0;
            std::memcpy(wide, decoder.codeTable, sizeof(gifCodeEntry) * gifBaseTableEntries);
            gifRelease(decoder.codeTable);
            decoder.codeTable = wide;
            decoder.codeTableEntries = gifWideTableEntries;
            wide[tableSize] = entry;
            return tableSize + 1;
        }
        return tableSize < tableSizeCeiling ? tableSize + 1 : tableSize;
    }
};

// Zeroes the entries [from, to). An entry the table does not hold (past its
// last one, or between decodes) is always zero, and so of length 0, so that
// the fast loop tells a code past the last entry from the entry itself.
void forgetEntries(gifCodeEntry* table, uint32_t from, uint32_t to)
{
    if (from < to)
        std::memset(static_cast<void*>(table + from), 0, sizeof(gifCodeEntry) * (to - from));
}

__attribute__((noinline)) void showMissingString(gifDecompressor& decoder, uint32_t code)
{
    wideString text = decoder.numberToText(int32_t(code));
    decoder.showMessage(text.c_str(), u"gifDecompressor - error - no string at:");
}

// The fast loop's share of the decode state (see the top of this file).
struct fastCodes {
    gifCodeEntry* table;
    uint8_t* out;
    uint32_t width; // at most 12
    uint32_t mask;
    uint32_t stopAt; // the table size at which an entry needs growth or does not fit
    uint32_t tableSize;
    uint32_t previousCode;
    uint32_t outLength;
    uint32_t writeEnd;
    gifCodeEntry previous; // the previous code's string, where it was output
};

// Bits the fast loop leaves unread: an 8-byte read at the byte of its last
// code stays inside the data (whose sub-blocks' length bytes lie between its
// payloads, so the bytes past a payload are as many as the payload bits
// left, or more), and there is room for one code of 12 bits.
constexpr uint64_t fastTailBits = 64;
constexpr uint64_t fastMarginBits = fastTailBits + 12;

// The `width` bits at bit `position`, read as one 8-byte word from there
// (8 bytes or more of data follow its byte).
GIF_ALWAYS_INLINE uint32_t codeAt(const uint8_t* data, uint64_t position, uint32_t mask)
{
    uint64_t word;
    std::memcpy(&word, data + position / 8, 8);
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    return uint32_t(word >> (position % 8)) & mask;
}

// The code of at most 12 bits at bit `position` of `run` that runs past its
// end into the sub-blocks after it: its bytes gathered from them.
uint32_t straddlingCode(dataRun run, uint64_t position, uint32_t mask)
{
    uint32_t staged = 0;
    uint64_t byte = position / 8;
    for (uint32_t taken = 0; taken < 3; ++taken) { // 7 bits of offset and 12 of code
        if (byte == run.length && run.after != 0) {
            nextRun(run);
            byte = 0;
        }
        staged |= uint32_t(byte < run.length ? run.data[byte] : 0) << (8 * taken);
        ++byte;
    }
    return (staged >> (position % 8)) & mask;
}

// What the fast loop works on as it takes the codes of one run.
struct runCodes {
    const uint8_t* data; // the run's
    uint64_t position;   // of the next code, in bits from the run's start
    uint32_t width;
    uint32_t mask;
    gifCodeEntry* table;
    uint8_t* out;
    uint32_t size;      // of the table
    uint32_t at;        // the output's length
    uint32_t room;      // left below the write end
    gifCodeEntry added; // the entry the next code adds
};

// One code's output and entry; false (nothing done) for a code that goes
// back. A code past the table's last entry finds an entry of length 0 there
// (see forgetEntries), as the clear and end codes do, so one test of the
// length sends these, the code not yet in the table and strings that do not
// fit to a path of their own.
GIF_ALWAYS_INLINE bool takeOne(runCodes& r, uint32_t code)
{
    gifCodeEntry entry = r.table[code];
    if (__builtin_expect(entry.length - 1 >= r.room, 0)) {
        // The code not yet in the table is the previous string and its own
        // first byte: the entry it adds. Anything else goes back.
        if (code != r.size || r.added.length > r.room)
            return false;
        entry = r.added;
        writeString(r.out, r.at, entry.offset, entry.length, true);
    } else {
        copyLongOrShort(r.out + r.at, r.out + entry.offset, entry.length);
    }
    r.table[r.size++] = r.added;
    r.added = {r.at, entry.length + 1};
    r.at += entry.length;
    r.room -= entry.length;
    return true;
}

// Up to `count` codes, each read from its bit position in the run (all of
// its bits and the 8 bytes from its first are there); the codes of the count
// not taken. A function of its own, where all it works on fits in registers.
__attribute__((noinline)) uint32_t takeRunCodes(runCodes& state, uint32_t count)
{
    runCodes r = state;
    uint32_t left = count;
    for (; left != 0; --left) {
        if (!takeOne(r, codeAt(r.data, r.position, r.mask)))
            break;
        r.position += r.width;
    }
    state = r;
    return left;
}

// The code at bit `position` of `run` that starts in its last 2 bytes and
// runs past its end, or starts in the next sub-block (`tail`: the run's
// bytes from the code's first, 0 to 2). Where that one holds 2 bytes or
// more, the code lies in the 8 bytes from its first, less the length byte
// between; past tiny sub-blocks its bytes are gathered one by one.
GIF_ALWAYS_INLINE uint32_t codeAtRunEnd(const dataRun& run, uint64_t position, uint32_t mask)
{
    const uint32_t tail = run.length - uint32_t(position / 8);
    const uint32_t nextLength = run.data[run.length] < run.after ? run.data[run.length] : run.after;
    if (__builtin_expect(nextLength < 2, 0))
        return straddlingCode(run, position, mask);
    uint64_t word;
    std::memcpy(&word, run.data + position / 8, 8);
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    const uint64_t before = (uint64_t(1) << (8 * tail)) - 1;
    return uint32_t((((word >> 8) & ~before) | (word & before)) >> (position % 8)) & mask;
}

// The fast loop. It runs only once a code of the loop has been handled (not
// at a first code), with the previous code in the table, codes of at most
// 12 bits and at least fastMarginBits of data unread. It counts down the
// codes it may take before the end of the run (the data, or a sub-block) or
// of the data is near or an entry would grow the width or not fit, and
// takes them in takeRunCodes. At a sub-block's end it takes the code that
// straddles it from its gathered bytes and goes on in the next.
__attribute__((noinline)) void takeFastCodes(codeStream& stream, fastCodes& state)
{
    dataRun run = stream.run;
    const int64_t inRun = int64_t(8 * stream.nextByte) - int64_t(stream.held);
    if (inRun < 0)
        return;
    const uint32_t width = state.width;
    const uint32_t mask = state.mask;
    runCodes r = {run.data,
                  uint64_t(inRun),
                  width,
                  mask,
                  state.table,
                  state.out,
                  state.tableSize,
                  state.outLength,
                  state.writeEnd - state.outLength,
                  {state.previous.offset, state.previous.length + 1}};
    uint32_t carried = state.previousCode; // the code before the run's first, once one has been taken
    uint32_t entriesLeft = state.stopAt > state.tableSize ? state.stopAt - state.tableSize : 0;
    const uint64_t perWidth = ((uint64_t(1) << 32) + width - 1) / width; // 2^32 / width, rounded up
    while (entriesLeft != 0) {
        const int64_t runBits = int64_t(8 * uint64_t(run.length));
        const int64_t dataBits = int64_t(8 * (uint64_t(run.length) + run.after)) - int64_t(fastTailBits);
        const int64_t end = runBits < dataBits ? runBits : dataBits;
        const uint64_t span = end > int64_t(r.position) ? uint64_t(end) - r.position : 0;
        // A sub-block's span is divided by a multiplication (exact for spans
        // below 2^32 / width), joined data's once by a division.
        const uint64_t byCodes = span < (uint64_t(1) << 20) ? (span * perWidth) >> 32 : span / width;
        const uint32_t codes = byCodes < entriesLeft ? uint32_t(byCodes) : entriesLeft;
        const uint32_t left = codes != 0 ? takeRunCodes(r, codes) : 0;
        entriesLeft -= codes - left;
        if (left != 0 || entriesLeft == 0 || end < runBits || int64_t(r.position + width) > dataBits)
            break;
        // At the end of a sub-block: the next code straddles it and the
        // next one, or starts in the next one.
        const uint32_t code = codeAtRunEnd(run, r.position, mask);
        if (!takeOne(r, code))
            break;
        carried = code;
        r.position += width;
        while (r.position > 8 * uint64_t(run.length)) {
            r.position -= 8 * uint64_t(run.length);
            nextRun(run);
        }
        r.data = run.data;
        --entriesLeft;
    }
    if (r.size == state.tableSize)
        return;
    stream.run = run;
    seekTo(stream, 8 * run.before + r.position);
    state.tableSize = r.size;
    state.previousCode = r.position >= width ? codeAt(run.data, r.position - width, mask) : carried;
    state.outLength = r.at;
    state.previous = {r.added.offset, r.added.length - 1};
}

// Decodes the whole stream into the decoder's output block; the result of
// the decode (1, or 0 after a failure that has been shown).
int32_t decodeStream(gifDecompressor& decoder, const gifCodeData& source, uint16_t minimumCodeSize)
{
    const gifLzwEdges edges = decoder.lzwEdges;
    if (edges.anyMinimumCodeSize && minimumCodeSize > gifWidestMinimumCodeSize) {
        decoder.outputLength = 0;
        gifReportCodeSizeTooLarge(decoder, minimumCodeSize);
        return 0;
    }
    const uint32_t rootCount = gifRootCountFor(minimumCodeSize, edges);
    const uint16_t initialWidth = uint16_t(minimumCodeSize + 1);
    const uint32_t clearCode = rootCount;
    const uint32_t endCode = rootCount + 1;
    decodeRun run{decoder, rootCount, decoder.outputLimit ? decoder.outputLimit : 0xFFFFFFFFu};
    decoder.outputLength = 0;
    run.updateWriteEnd();
    run.placeRoots();
    decoder.clearCode = uint16_t(clearCode);
    decoder.endCode = uint16_t(endCode);
    decoder.outputPristine = 0;

    codeStream stream{firstRun(source), 0, 0, 0};
    const uint64_t totalBits = uint64_t(source.length) * 8;
    gifCodeEntry* table = decoder.codeTable;
    uint32_t stored = decoder.codeTableEntries;
    uint8_t* out = decoder.outputBuffer;
    uint32_t outLength = 0;
    uint32_t writeEnd = run.writeEnd;

    uint16_t width = initialWidth;
    uint32_t mask = codeMask(width);
    uint32_t tableSize = rootCount + 2;
    uint32_t nextGrowth = nextGrowthAfter(tableSize);
    uint32_t previousCode = 0;
    uint32_t previousOffset = 0;
    uint32_t previousLength = 0;
    bool firstCode = true; // the next code is a first code (at the start, after a clear code)
    // Decoding ends after a code when fewer than `need` bits are left: 1
    // for the handheld, which reads a cut code with zero bits (and tests
    // nothing after the very first code, atTheStart), or the next code's
    // width when only complete codes are decoded. Kept in step with the
    // width where it changes, so the test costs what the handheld's did.
    auto needFor = [&](uint16_t codeWidth) { return edges.completeCodesOnly ? uint32_t(codeWidth) : 1u; };
    uint32_t need = needFor(width);
    bool atTheStart = !edges.completeCodesOnly;
    int32_t result = 1;

    // Stores the entry that extends the previous string by one byte; false
    // when no memory can be had for a wider table.
    auto addEntry = [&]() __attribute__((always_inline))
    {
        const gifCodeEntry entry = {previousOffset, previousLength + 1};
        if (tableSize < stored) {
            table[tableSize++] = entry;
            return true;
        }
        uint32_t grown = run.addEntrySlowly(tableSize, mask, entry);
        if (grown == 0)
            return false;
        tableSize = grown;
        table = decoder.codeTable;
        stored = decoder.codeTableEntries;
        return true;
    };

    // The fast loop's state goes to it and comes back through one struct:
    // in a function of its own, it keeps all of it in registers.
    auto runFast = [&]() __attribute__((always_inline))
    {
        fastCodes state = {
            table,     out,          width,     mask,     nextGrowth - 1 < stored ? nextGrowth - 1 : stored,
            tableSize, previousCode, outLength, writeEnd, {previousOffset, previousLength}};
        takeFastCodes(stream, state);
        tableSize = state.tableSize;
        previousCode = state.previousCode;
        outLength = state.outLength;
        previousOffset = state.previous.offset;
        previousLength = state.previous.length;
    };

    for (;;) {
        if (!firstCode) {
            if (width <= 12 && previousCode < tableSize && bitsTaken(stream) + fastMarginBits <= totalBits)
                runFast();
        } else if (edges.completeCodesOnly && bitsTaken(stream) + width > totalBits) {
            break; // a first code (at the start, after a clear code) cut by the end of the data
        }
        const uint32_t code = takeCode(stream, width, mask);
        if (code == clearCode) {
            forgetEntries(table, rootCount + 2, tableSize < stored ? tableSize : stored);
            width = initialWidth;
            mask = codeMask(width);
            need = needFor(width);
            tableSize = rootCount + 2;
            nextGrowth = nextGrowthAfter(tableSize);
            firstCode = true;
            continue;
        }
        if (code == endCode)
            break;

        const uint32_t offset = outLength;
        uint32_t from;
        uint32_t stringLength;
        bool repeat = false;
        if (code < tableSize) {
            from = table[code].offset;
            stringLength = table[code].length;
        } else if (firstCode) {
            showMissingString(decoder, code);
            result = 0;
            break;
        } else {
            if (code > tableSize && edges.endsAtCodePastNextSlot) {
                showMissingString(decoder, code);
                result = 0;
                break;
            }
            // Not yet in the table: the previous string and its own first
            // byte, entered before it is output.
            if (previousCode >= tableSize) {
                showMissingString(decoder, previousCode);
                result = 0;
                break;
            }
            if (!addEntry()) {
                decoder.showMessage(u"failed - could not allocate string (2)", u"gifDecompressor");
                result = 0;
                break;
            }
            from = previousOffset;
            stringLength = previousLength + 1;
            repeat = true;
        }

        if (stringLength <= writeEnd - outLength) {
            writeString(out, outLength, from, stringLength, repeat);
            outLength += stringLength;
        } else {
            decoder.outputLength = outLength;
            int written = run.outputSlowly(from, stringLength, repeat);
            out = decoder.outputBuffer;
            outLength = decoder.outputLength;
            writeEnd = run.writeEnd;
            if (!written) {
                result = 0;
                break;
            }
        }

        if (firstCode) {
            // A first code adds no entry. Under the any-size reading the
            // width then grows to hold the next free code; only sizes 0 and
            // 1 start narrower than that (3 or 4, past what 1 or 2 bits hold).
            firstCode = false;
            if (edges.anyMinimumCodeSize && (tableSize >> width) != 0) {
                width = uint16_t(std::bit_width(tableSize));
                mask = codeMask(width);
                need = needFor(width);
            }
        } else {
            if (!repeat) {
                if (previousCode >= tableSize) {
                    showMissingString(decoder, previousCode);
                    result = 0;
                    break;
                }
                if (!addEntry()) {
                    decoder.showMessage(u"failed - could not allocate string (1)", u"gifDecompressor");
                    result = 0;
                    break;
                }
            }
            if (tableSize == nextGrowth) {
                ++width;
                mask = codeMask(width);
                need = needFor(width);
                nextGrowth = nextGrowth < 2048 ? nextGrowth * 2 : neverGrows;
            }
        }
        previousCode = code;
        previousOffset = offset;
        previousLength = stringLength;
        if (atTheStart) {
            atTheStart = false; // the very first code has no end-of-data test
            continue;
        }
        if (bitsTaken(stream) + need > totalBits)
            break;
    }
    forgetEntries(table, 0, tableSize < stored ? tableSize : stored);
    decoder.outputLength = outLength;
    decoder.codeWidth = width;
    return result;
}
} // namespace

namespace {
// Gives the decoder a block of the output capacity to decode into, its
// contents left as they are (the decode overwrites what it uses), and
// returns the last reset's zero-filled block when that was set aside: it
// stays as the reset left it, so the reset that ends the decode need not
// make a new one. Without memory for a second block the decode goes into
// the reset's block itself (null is returned). initOk is 0 when no block
// could be had.
uint8_t* takeDecodeBlock(gifDecompressor& decoder)
{
    if (gifHoldsResetBlock(decoder)) {
        uint8_t* resetBlock = decoder.outputBuffer;
        const uint32_t resetAllocated = decoder.outputAllocated;
        gifDetachOutput(decoder);
        if (gifResizeOutput(decoder, decoder.outputCapacity))
            return resetBlock;
        decoder.outputBuffer = resetBlock;
        decoder.outputAllocated = resetAllocated;
        decoder.outputPristine = 1;
        return nullptr;
    }
    gifRelease(decoder.outputBuffer);
    gifDetachOutput(decoder);
    if (!gifResizeOutput(decoder, decoder.outputCapacity))
        decoder.initOk = 0;
    return nullptr;
}
} // namespace

int32_t gifDecompressor::decompress(const uint8_t* data, uint32_t length, uint8_t** outBuffer, uint32_t* outLength,
                                    uint16_t minimumCodeSize)
{
    return decompress(gifCodeData{data, length, false}, outBuffer, outLength, minimumCodeSize);
}

int32_t gifDecompressor::decompress(const gifCodeData& data, uint8_t** outBuffer, uint32_t* outLength,
                                    uint16_t minimumCodeSize)
{
    gifResetState(*this);
    const uint32_t resetCapacity = outputCapacity;
    uint8_t* resetBlock = takeDecodeBlock(*this);
    if (initOk != 1) {
        gifRelease(resetBlock);
        showMessage(u"failed to init string table", u"gifDecompressor");
        resetTable();
        return 0;
    }
    int32_t result = decodeStream(*this, data, minimumCodeSize);
    gifGiveOutput(*this, outBuffer, outLength);
    // The reset that ends every decode. The block set aside is still the
    // zero-filled one a reset gives, unless the capacity has grown past it.
    if (resetBlock && outputCapacity == resetCapacity) {
        gifResetState(*this);
        outputBuffer = resetBlock;
        outputAllocated = resetCapacity;
        outputPristine = 1;
    } else {
        gifRelease(resetBlock);
        resetTable();
    }
    return result;
}

int32_t gifDecompressor::decompressHeld(const uint8_t* data, uint32_t length, uint16_t minimumCodeSize)
{
    return decompressHeld(gifCodeData{data, length, false}, minimumCodeSize);
}

int32_t gifDecompressor::decompressHeld(const gifCodeData& data, uint16_t minimumCodeSize)
{
    gifResetState(*this);
    if (initOk == 1 && !outputBuffer && !gifResizeOutput(*this, outputCapacity))
        initOk = 0;
    if (initOk != 1) {
        showMessage(u"failed to init string table", u"gifDecompressor");
        return 0;
    }
    return decodeStream(*this, data, minimumCodeSize);
}
