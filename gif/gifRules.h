// The rule sets the GIF layer reads and shows streams by, and the switches
// they are made of. `classic` is the handheld's behaviour, the default of
// every class and the only one of the host program; `standard` shows GIFs as
// browsers do (Chromium's choice where browsers differ); `gif89a` reads as
// `standard` does but frames images as the GIF89a text reads literally
// (images without a delay combine into the next displayed frame).
//
// Every place where GIF readers differ is one switch of gifSwitches. A rule
// set is one table of switches (gifSwitchesOf); the reader, the decoder, the
// compositor, the displayer and the library read the switches they need,
// never the rule set's name, so each difference lives in one field.
#pragma once

#include <cstdint>
#include <string>

enum class gifRules : uint8_t { classic, standard, gif89a };

struct gifSwitches {
    // Reading and decoding: the handheld's way (every image decoded at load,
    // at most 128 blocks, "GIF89a" only, message boxes) or the browsers' way
    // (decoded when shown, walked to the trailer, problems as warnings).
    bool readsLikeBrowsers;

    // LZW: only codes whose every bit is in the data are decoded; a code cut
    // by the end of the data is dropped, not padded with zero bits.
    bool lzwCompleteCodesOnly;
    // LZW: a code past the next free table slot ends the image, keeping the
    // pixels decoded before it.
    bool lzwEndsAtCodePastNextSlot;
    // LZW: minimum code sizes 0 to 11 decode as LZW defines them (2^n roots,
    // clear and end after them); above 11 the image draws nothing, with a warning.
    bool lzwAnyMinimumCodeSize;

    // Loop count: of several loop extensions the last one counts (else the first).
    bool lastLoopExtensionWins;
    // Loop count: an extension whose data sub-block is not exactly 3 bytes
    // (1, then the 16-bit count) is ignored.
    bool loopNeedsThreeByteBlock;

    // Framing: every image is its own displayed frame; else images without a
    // delay are combined with the images after them into one displayed frame.
    bool everyImageIsAFrame;
    // Framing: a stream cut anywhere after an image's descriptor still
    // counts that image as a frame (empty or partial, with its warning).
    bool cutImageIsAFrame;

    // Canvas: the union of the logical screen and the first image's
    // rectangle (else the logical screen); images are clipped to it.
    bool canvasGrowsToFirstImage;

    // Disposal: method 4 restores the previous picture like 3 (else it
    // leaves the image in place, like 5 to 7).
    bool disposal4RestoresPrevious;
    // Colour: an image with neither a local nor a global table is drawn in
    // opaque black (else nothing is drawn).
    bool noTableDrawsBlack;
    // Cut interlaced first image: with no transparency, each row not yet
    // decoded is filled from the decoded row above it.
    bool fillsCutInterlacedFirstImage;

    // Timing: each frame is shown for its own delay (frames of
    // shortDelayMs or less for heldDelayMs), on deadlines measured from
    // when the frame was shown; else the handheld's 100 ms tick.
    bool framesKeepTheirOwnDelay;
    int32_t shortDelayMs;
    int32_t heldDelayMs;
};

// The switch table of a rule set.
const gifSwitches& gifSwitchesOf(gifRules rules);

// "classic", "standard" or "gif89a" into `rules`; false (rules untouched) for any other name.
bool gifRulesFromName(const std::string& name, gifRules& rules);
// "classic", "standard" or "gif89a".
const char* gifRulesName(gifRules rules);
