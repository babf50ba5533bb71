// What the reporting commands share: loading a file the way the component
// does under either rule set (once it was read whole, see inputFile.h), the result of each image's decoding, and
// how a load ended (the exit status and its reason). The info document is
// infoDocument.h's.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gif/gifReader.h"
#include "gif/gifRules.h"

// The decoder's initial output buffer, as the program's displayers have it.

struct loadedGif {
    std::string path; // as given
    uint64_t fileSize = 0;
    gifRules rules = gifRules::classic;
    std::unique_ptr<gifReader> reader;
    int32_t result = 0;       // what loadFile returned
    std::string inputProblem; // why the file could not be loaded at all, when it could not
    // Read like browsers: why no frame can be shown (the canvas is past the
    // canvas limit), reported once as the reason it did not load; else "".
    std::string canvasProblem;
    // Per counted image: what its decoding returned and the indices it gave
    // (classic: the index buffer's length; standard: decodeImage's length);
    // empty when the image was not decoded (a classic parse stopped before
    // its decoding).
    std::vector<std::optional<int32_t>> decodeResults;
    std::vector<std::optional<uint32_t>> indexLengths;

    virtual ~loadedGif() = default;
};

// Reads `path` ("-": standard input) whole, as readInputFile does; when it
// cannot, reports "gifframes: PATH: PROBLEM" and returns false.
bool readGifFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& problem);

// readGifFile, then headerProblem under `rules`: false, after one line on
// standard error, for a file that cannot be read or does not begin a GIF
// stream the rules read.
bool readGifStream(const std::string& path, gifRules rules, std::vector<uint8_t>& bytes);
// The same for the commands that show frames (render, animate): they never
// start on what is not a GIF, and under classic rules a GIF of a version the
// handheld does not read is loaded and refused by the handheld's own
// messages, as the program refuses it.
bool readGifStreamToShow(const std::string& path, gifRules rules, std::vector<uint8_t>& bytes);

// Reads `path` with readGifFile (keeping the problem in inputProblem when
// it cannot), then parses it under `rules`. Classic: the component's
// messages go to standard error as they are raised. Standard: every image
// is decoded once for its result, then the reader's warnings go to
// standard error, one line each (neither under -q).
bool loadGif(const std::string& path, gifRules rules, loadedGif& loaded);
// The same on bytes already read (`path` names them in messages).
void loadGifStream(const std::string& path, const std::vector<uint8_t>& bytes, gifRules rules, loadedGif& loaded);

// The images the parser counted: those with a descriptor, a code size and data.
uint32_t countedImages(const gifReader& reader);

// "empty file" or "not a GIF file" for bytes that begin no GIF at all, else "".
std::string notAGifProblem(const uint8_t* bytes, uint64_t length);
// What is wrong with a stream's first bytes ("empty file", "not a GIF file",
// "not a GIF89a stream ..."), or "" when they begin a stream `rules` reads
// (standard: GIF87a too).
std::string headerProblem(const uint8_t* bytes, uint64_t length, gifRules rules = gifRules::classic);

// How a load ended, as whyNotLoaded and loadStatus need it: from a model
// held whole (outcomeOf) or from a walk that held no image (infoSource.h).
struct loadOutcome {
    std::string path;
    uint64_t fileSize = 0;
    gifRules rules = gifRules::classic;
    uint8_t header[6] = {}; // the stream's first bytes, as the reader kept them
    int32_t result = 0;
    std::string canvasProblem;  // see loadedGif
    std::string limitPassed;    // the reader's
    uint32_t images = 0;        // counted
    uint32_t decodedImages = 0; // classic: the images the parse decoded
};
loadOutcome outcomeOf(const loadedGif& loaded);

// A one-line reason for a result other than 1, for standard error.
std::string whyNotLoaded(const loadOutcome& outcome);
std::string whyNotLoaded(const loadedGif& loaded);

// The exit status of a command that loaded the file: 0 when loadFile
// returned 1 (standard: the header and screen were read and at least one
// image was listed), the canvas is within its limit and no limit stopped
// the parse; else 1, with whyNotLoaded reported first.
int loadStatus(const loadOutcome& outcome);
int loadStatus(const loadedGif& loaded);
