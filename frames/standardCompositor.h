// Draws a stream's images, one after another, onto an RGBA canvas of the
// reader's screen (the canvas: see canvasGrowsToFirstImage) as browsers do:
// the canvas starts fully transparent (the background index is never
// drawn); transparent pixels leave what is beneath; colours come from the
// local table, else the global one, and an index past the table's declared
// entries is opaque black; an image with no table is opaque black too
// (noTableDrawsBlack; else it draws nothing); images are clipped to the
// canvas; a cut interlaced first image fills its missing rows from the rows
// above (fillsCutInterlacedFirstImage). An image's disposal applies after it
// was shown, so it is carried out just before the next image is drawn: 2
// clears its rectangle, 3 (and 4 under disposal4RestoresPrevious) puts back
// what the rectangle held before it was drawn, any other leaves it. The
// switches are the reader's (gif/gifRules.h).
//
// Memory is the canvas plus one saved rectangle (and two colour lookups of
// 2 KiB, the global table's and the local one's), however many images there
// are; nothing is allocated per image once those have grown to size. The
// canvas is held to canvasPixelLimit: a logical screen past it (a GIF's
// header can ask for 65535 x 65535, 16 GiB of pixels) gets no canvas at all.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "frames/canvasRect.h"
#include "frames/paletteRow.h"
#include "gif/gifMemory.h"
#include "gif/gifReader.h"

// What changed on the canvas since it was last asked.
struct gifCanvasChange {
    // The bounding box of the images drawn and the rectangles disposed of.
    gifCanvasRect area;
    // The part where pixels may have turned transparent or been put back
    // (disposals 2 and 3, a canvas cleared or just made); elsewhere in `area`
    // pixels only became opaque or changed colour.
    gifCanvasRect uncovered;
};

// The image drawn last, while the next image may repeat it: opaque, its
// complete indices painted through `palette` where `image` lies.
struct gifDrawnImage {
    gifKeptIndices indices; // empty: the next image is painted whole
    gifImageDescriptor image = {};
    uint32_t palette[256] = {};
};

// A canvas kept to be put back later, with what it leaves pending for the
// next image, so that image is drawn on it as it would have been then.
struct gifKeptCanvas {
    std::vector<uint32_t> pixels; // empty: none kept
    uint16_t disposal = 0;
    gifCanvasRect rect;
    gifDrawnImage image; // empty when it could not be kept: the next image is painted whole
};

// The pixels a canvas is painted in, and what shows where nothing is drawn.
// Left as it is, RGBA over transparent; a reader that shows the canvas as it
// stands (the displayer at zoom 1) has it painted in its surface's layout
// over the window's content instead, and converts nothing afterwards.
struct gifCanvasLayout {
    // An opaque colour as a canvas pixel; null: RGBA with alpha 255.
    uint32_t (*opaquePixel)(uint8_t red, uint8_t green, uint8_t blue) = nullptr;
    // width x height pixels, rows top-down, that a new or cleared canvas and
    // disposal 2 put back; null: transparent. Not owned: it must stay while
    // the canvas is in use.
    const uint32_t* background = nullptr;
    // width x height pixels, rows top-down, to paint the canvas in (a reader
    // that shows them as they are: a bitmap's own memory); null: memory of
    // the compositor's own. Not owned: it must stay while the canvas is in
    // use, and what it held before begin is overwritten.
    uint32_t* pixels = nullptr;
};

// All the compositor carries from a canvas to the next image (the disposal
// pending, the rectangle saved for it, a clear to come, the image kept for
// comparing), without the canvas's pixels, for a reader that goes back to a
// frame it has built and keeps those pixels itself (see canvasTiles.h).
struct gifCompositorCarry {
    uint16_t pendingDisposal = 0;
    gifCanvasRect pendingRect;
    std::vector<uint32_t> savedRect; // pendingRect's pixels, for a pending disposal 3 only
    bool clearPending = false;
    bool keptLastImage = false;
    gifDrawnImage lastImage;
    // The memory held, in bytes.
    size_t bytes() const
    {
        return savedRect.capacity() * sizeof(uint32_t) + (keptLastImage ? lastImage.indices.usable : 0);
    }
};

// The canvas's own memory: the GIF layer's large blocks, left unwritten
// when the canvas is sized, as begin has the canvas cleared when first drawn
// on (not at all when the first image covers it opaquely).
template <typename T>
struct gifCanvasAllocator : gifBlockAllocator<T> {
    template <typename U>
    struct rebind {
        using other = gifCanvasAllocator<U>;
    };
    gifCanvasAllocator() = default;
    template <typename U>
    gifCanvasAllocator(const gifCanvasAllocator<U>&) noexcept
    {
    }
    template <typename U>
    void construct(U* at) noexcept
    {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... values>
    void construct(U* at, values&&... from)
    {
        ::new (static_cast<void*>(at)) U(std::forward<values>(from)...);
    }
};

// Most pixels of a canvas unless told otherwise: 8192 x 8192, 256 MiB of
// RGBA, which no ordinary GIF's logical screen reaches.
constexpr uint64_t gifDefaultCanvasPixelLimit = uint64_t(1) << 26;

// The one warning of a stream whose canvas (the reader's screen: the logical
// screen, grown to take in the first image under canvasGrowsToFirstImage)
// is past `limit` pixels, which every command and the library give alike;
// "" when the canvas is within it.
std::string gifCanvasLimitProblem(const gifReader& reader, uint64_t limit);

class gifStandardCompositor {
public:
    gifStandardCompositor() = default;
    // Not copied: `pixels` may point into the compositor's own memory.
    gifStandardCompositor(const gifStandardCompositor&) = delete;
    gifStandardCompositor& operator=(const gifStandardCompositor&) = delete;
    gifStandardCompositor(gifStandardCompositor&&) = default;
    gifStandardCompositor& operator=(gifStandardCompositor&&) = default;

    // Sizes the canvas for the reader's logical screen and converts its
    // global table once; the canvas starts transparent (a canvas kept from
    // before at the same size is cleared as clear() says). False, with no
    // canvas (width and height 0), when the screen is past canvasPixelLimit
    // or its memory cannot be had.
    bool begin(const gifReader& reader);
    // The canvas as it stands moved into memory of the compositor's own, so
    // memory the layout gave may go; without the memory, no canvas (width
    // and height 0) until the next begin. Either way layout.pixels is null.
    void keepInOwnMemory();
    // The canvas fully transparent again, with no disposal pending. The
    // pixels are cleared by the next drawImage, and not at all when the
    // image it draws covers the whole canvas opaquely (and is not to be put
    // back by disposal 3, which must save the cleared canvas): read the
    // canvas once an image has been drawn.
    void clear();
    // Carries out the previous image's disposal, then draws image `image`.
    // Returns the decode result: 1 for clean data, 0 for damaged data.
    int32_t drawImage(gifReader& reader, uint32_t image);
    // The part of the canvas that may have changed since the last call (all
    // of it, uncovered, after begin or clear). Empty when nothing changed. A
    // reader of the canvas that keeps its own copy repaints only this, and
    // needs what lies beneath transparent pixels only where it is uncovered.
    gifCanvasChange takeChanged();
    // The canvas was changed from outside: the next image is painted whole.
    void forgetLastImage();
    // Whether the image drawn last is kept for the next to be compared with.
    bool keepsLastImage() const { return lastImage.indices.indices != nullptr; }
    // lastImage copied, for a reader that keeps a canvas to put back later
    // (false, nothing copied, without the memory), and put back with it.
    bool copyLastImage(gifDrawnImage& into) const;
    void putBackLastImage(const gifDrawnImage& from);
    // What the canvas carries to the next image into `into` (false, `into`
    // unusable, without the memory), and put back on a canvas whose pixels
    // were put back as they were then: drawing on from it draws what drawing
    // on from that moment would have. Same size of canvas only.
    bool takeCarry(gifCompositorCarry& into) const;
    void putBackCarry(const gifCompositorCarry& from);
    // The part of the canvas that drawing the `count` images from
    // `firstImage` on may change, their disposals and a clear pending
    // included: what to keep of the canvas before drawing them.
    gifCanvasRect areaToChange(const gifReader& reader, uint32_t firstImage, uint32_t count) const;
    // The canvas as it stands kept into `into`. False, nothing kept, while
    // a disposal 3 is pending (its saved rectangle is not kept) or without
    // the memory.
    bool keepCanvas(gifKeptCanvas& into) const;
    // The canvas put back to `kept`, which it equals outside `area`, by
    // copying only what differs within it: that part is all takeChanged
    // gives next. False, nothing done, when `kept` is of another size or
    // the canvas has changes not yet taken.
    bool putBackCanvas(const gifKeptCanvas& kept, const gifCanvasRect& area);

    // Whether the image drawn last painted every canvas pixel opaquely and
    // is not to be put back by disposal 3: the canvas then holds that image
    // alone, whatever lay beneath, and so does the frame it starts.
    bool coveredCanvas = false;

    // The reader may list images past its last one yet (a stream still
    // coming in pieces): the last image drawn is kept as any other whose
    // next image may repeat it, since that one is not known yet.
    bool imagesMayFollow = false;

    uint64_t canvasPixelLimit = gifDefaultCanvasPixelLimit;
    gifCanvasLayout layout; // read by begin, which a new layout needs
    uint32_t width = 0;
    uint32_t height = 0;
    // The canvas: width x height pixels, rows top-down, in layout.pixels or
    // ownPixels; null without a canvas.
    uint32_t* pixels = nullptr;
    // The canvas when the layout gives no pixels: a large block of the GIF
    // layer's, from pages kept from load to load.
    std::vector<uint32_t, gifCanvasAllocator<uint32_t>> ownPixels;
    size_t pixelCount() const { return size_t(width) * height; }

private:
    // What the image drawn last asks for once it has been shown (keepCanvas
    // keeps them, putBackCanvas puts them back), and what takeChanged gives next.
    uint16_t pendingDisposal = 0;
    gifCanvasRect pendingRect;
    gifCanvasChange changed;
    std::vector<uint32_t> savedRect; // the canvas under pendingRect before the image, for disposal 3
    bool clearPending = false;       // the canvas is to be cleared before the next image is drawn

    bool globalTable = false;
    uint32_t globalPalette[256] = {};
    uint32_t localPalette[256] = {};
    // The palettes' lookups, built when first painted through and built
    // again after their palette changes.
    paletteRows globalLookup;
    paletteRows localLookup;
    bool globalLookupBuilt = false;
    bool localLookupBuilt = false;

    // The painter of an image's rows or stretches of them through `palette`
    // (globalPalette or localPalette), over what is there when `control`
    // gives a transparent index.
    gifRowPainter rowPainterFor(const uint32_t* palette, const gifGraphicControl* control);
    // Kept only while the next image in the stream may repeat it (opaque,
    // the same rectangle), so other streams hold no more than before.
    gifDrawnImage lastImage;

    // The lookup built from `palette` is out of date.
    void forgetTablesOf(const uint32_t* palette);
    // Whether the image, `length` indices decoded, paints every canvas pixel opaquely.
    bool coversCanvas(const gifImageDescriptor& image, const gifGraphicControl* control, uint32_t length) const;
    // Carries out a pending clear unless the image about to be drawn covers the canvas.
    void settleClear(bool covered);
    void dispose();
    void putBackground(const gifCanvasRect& rect);
    void saveRect(const gifCanvasRect& rect);
    // With `previous` (the indices lastImage painted, which the image
    // repeats) only where the indices differ. The part painted.
    gifCanvasRect paintRows(const uint8_t* indices, uint32_t length, const gifImageDescriptor& image,
                            const uint32_t* palette, const gifGraphicControl* control,
                            const uint8_t* previous = nullptr);
    // Whether the image about to be drawn repeats lastImage on a canvas left
    // as that painted it: opaque, over the same rectangle in the same colours,
    // with complete data.
    bool repeatsLastImage(const gifImageDescriptor& image, const gifGraphicControl* control,
                          const uint32_t* palette, uint32_t length) const;
    // Keeps the image just drawn as lastImage when the stream's next image
    // may repeat it, else lets lastImage go.
    void keepForNextImage(gifReader& reader, uint32_t image, const gifDecodedImage& decoded,
                          const uint32_t* palette);
};
