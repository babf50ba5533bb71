// What the info document is written from, walked as often as the document
// needs: the stream as a whole (its outline), its images in order and its
// warnings in order. Two sources give the same document: a model held
// whole (heldInfoSource, as indices has it), and a stream walked again for
// each part of the document without holding its images
// (walkedInfoSource, what info uses under the rules that read like
// browsers), so a file of a million images is described in the memory of
// one batch of images.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gif/gifPartDefenitions.h"
#include "tools/gifframes/gifSummary.h"

// One counted image as the document describes it; the pointers are valid
// during the call that gives it.
struct summarisedImage {
    uint32_t index = 0;
    const gifImageDescriptor* descriptor = nullptr;
    bool hasLocalTable = false;
    uint8_t minimumCodeSize = 0;
    const gifGraphicControl* control = nullptr; // null without one
    // What its decoding returned and the indices it gave; empty when the
    // image was not decoded (a classic parse stopped before its decoding).
    std::optional<int32_t> decodeResult;
    std::optional<uint32_t> indexLength;
};

// The image's delay in hundredths of a second; 0 without a graphic control.
uint32_t delayOf(const summarisedImage& image);

// What the document says of the stream as a whole.
struct streamOutline {
    loadOutcome outcome;
    gifScreenDescriptor screen{}; // as decoded (the canvas, where it grows to the first image)
    int32_t plays = 1;
    bool loopExtension = false;
    bool anyDelay = false; // an image has a non-zero delay
};

class infoSource {
public:
    virtual ~infoSource() = default;
    virtual const streamOutline& outline() const = 0;
    // `each` on every counted image in order; `decoded`: with its decode
    // result and length filled in.
    virtual void images(bool decoded, const std::function<void(const summarisedImage&)>& each) = 0;
    // `each` on every warning in order: the walk's, then the decoding's.
    virtual void warnings(const std::function<void(const std::string&)>& each) = 0;
};

// A model loaded whole by loadGifStream (which has reported its messages).
class heldInfoSource : public infoSource {
public:
    explicit heldInfoSource(const loadedGif& loaded);
    const streamOutline& outline() const override { return outlined; }
    void images(bool decoded, const std::function<void(const summarisedImage&)>& each) override;
    void warnings(const std::function<void(const std::string&)>& each) override;

private:
    const loadedGif& loaded;
    streamOutline outlined;
};

// A stream the rules read like browsers, walked by parseStreamListing once
// for its outline when made (the walk's warnings then go to standard error
// as loadGifStream reports them), and again for each call. The first
// decoding walk reports the decoding's warnings. The warnings are kept to
// be written again while they are few; past that a walk finds them again.
class walkedInfoSource : public infoSource {
public:
    // `bytes` must outlive the source; `path` names them in messages.
    walkedInfoSource(const std::string& path, const std::vector<uint8_t>& bytes, gifRules rules);
    const streamOutline& outline() const override { return outlined; }
    void images(bool decoded, const std::function<void(const summarisedImage&)>& each) override;
    void warnings(const std::function<void(const std::string&)>& each) override;

private:
    // Warnings kept while their text stays within a bound.
    struct keptWarnings {
        std::vector<std::string> texts;
        size_t bytes = 0;
        bool whole = true; // every warning is in texts
        void keep(const std::string& text);
    };
    // One walk of the stream: `listed` on each image (its reader at hand),
    // `warned` on each warning of the walk as it is found, `ended` (when
    // given) on the reader and the parse's result at the end.
    void walk(const std::function<void(gifReader&, uint32_t)>& listed,
              const std::function<void(const std::string&)>& warned,
              const std::function<void(const gifReader&, int32_t)>& ended = {});
    // A walk that decodes every image: `each` (when given) on it, decoded,
    // and `warned` (when given) on each of the decoding's warnings. The
    // first such walk reports them and keeps them.
    void decodingWalk(const std::function<void(const summarisedImage&)>& each,
                      const std::function<void(const std::string&)>& warned);

    std::string path;
    const std::vector<uint8_t>& bytes;
    gifRules rules;
    streamOutline outlined;
    keptWarnings walkWarnings, decodingWarnings;
    bool decodingReported = false;
};
