// Where the frames layer meets the reader: the rules a parse follows, an
// image's colour indices and the stream's loop facts. Every use of those
// goes through the functions here, so they are the one place to change when
// the reader's own rules, on-demand decoding and loop count take over.
#pragma once

#include <cstdint>

#include "gif/gifReader.h"
#include "gif/gifRules.h"

// Sets the rules the reader's next parse follows.
void setReaderRules(gifReader& reader, gifRules rules);

// One image's colour indices in stored order: the first `length` pixels of
// its rectangle (at most width x height), valid until the next decode or
// parse on the reader; `result` 1 for clean data, 0 for damaged or cut data.
struct gifFrameImage {
    const uint8_t* indices = nullptr;
    uint32_t length = 0;
    int32_t result = 0;
};

// Image `image` of the parsed reader, decoded for compositing.
gifFrameImage decodeFrameImage(gifReader& reader, uint32_t image);

// How often the stream asks to be played (0: for ever) and whether it carries
// a loop extension at all.
struct gifStreamLoop {
    int32_t plays = 1;
    bool loopExtension = false;
};
gifStreamLoop readStreamLoop(const gifReader& reader);
