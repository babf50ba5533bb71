// The standard compositor's pixel work: palettes converted once per table,
// rows painted straight from colour indices, and the disposal of the image
// drawn last.
#include "frames/standardCompositor.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <span>

#include "frames/canvasDifference.h"
#include "frames/indexDifference.h"
#include "frames/paletteRow.h"
#include "frames/rgbaPixel.h"

namespace {

// Without a converter in the layout, colours become RGBA with alpha 255, so even a black table
// entry differs from the all-zero transparent pixel.
uint32_t opaqueCanvasPixel(const gifCanvasLayout& layout, uint8_t red, uint8_t green, uint8_t blue)
{
    return layout.opaquePixel ? layout.opaquePixel(red, green, blue) : rgbaPixel(red, green, blue, 255);
}

// `entries` declared colours of `table` as canvas pixels of `layout`; the
// entries past them are opaque black.
void toCanvasPalette(const uint8_t* table, uint32_t entries, uint32_t* palette, const gifCanvasLayout& layout)
{
    // `palette` must have room for 256 pixels, as all of them are written. A table of 2 colours
    // fills entries 0 and 1, and 2 to 255 turn black, so an index past the table never paints a
    // colour left by an earlier image. With `entries` 0 the table is not read and may be null.
    const uint32_t declared = std::min<uint32_t>(entries, 256);
    for (uint32_t i = 0; i < declared; ++i)
        palette[i] = opaqueCanvasPixel(layout, table[3 * i], table[3 * i + 1], table[3 * i + 2]);
    std::fill(palette + declared, palette + 256, opaqueCanvasPixel(layout, 0, 0, 0));
}

} // namespace

// An empty text means the canvas fits. A canvas of exactly `limit` pixels still fits, as in
// begin(): with a limit of 1000000, 1000 x 1000 passes and 1001 x 1000 gets the text.
std::string gifCanvasLimitProblem(const gifReader& reader, uint64_t limit)
{
    const gifScreenDescriptor& screen = reader.screenDescriptor;
    if (uint64_t(screen.width) * screen.height <= limit)
        return "";
    return "the canvas of " + std::to_string(screen.width) + " x " + std::to_string(screen.height) +
           " pixels is past the canvas limit of " + std::to_string(limit) + " pixels";
}

namespace {

// Null stands for an image without a control; the callers read that as disposal 0 and no
// transparency.
const gifGraphicControl* controlOf(const gifReader& reader, uint32_t image)
{
    return image < reader.graphicControls.size() ? reader.graphicControls.at(image) : nullptr;
}

bool hasTransparency(const gifGraphicControl* control) { return control && control->transparencyFlag == 1; }

// The disposal the compositor carries out for an image: its control's
// method, with 4 read as 3 under disposal4RestoresPrevious (5 to 7, like 4
// otherwise, leave the image).
uint16_t disposalOf(const gifGraphicControl* control, const gifSwitches& switches)
{
    const uint16_t method = control ? control->disposalMethod : 0;
    return method == 4 && switches.disposal4RestoresPrevious ? 3 : method;
}

// Whether two images cover the same rectangle with their rows stored in the same order.
bool samePlace(const gifImageDescriptor& a, const gifImageDescriptor& b)
{
    // The interlace flag counts because repeated images are compared at equal offsets in stored
    // order, and the same offset lies in different rows once one image is interlaced and the other
    // is not.
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height &&
           a.interlaceFlag == b.interlaceFlag;
}

// The image's rectangle on the canvas, clipped to it; empty past its edges.
gifCanvasRect clippedRect(const gifImageDescriptor& image, uint32_t width, uint32_t height)
{
    gifCanvasRect rect;
    if (image.left >= width || image.top >= height)
        return rect;
    rect.left = image.left;
    rect.top = image.top;
    // The return above keeps these subtractions from wrapping below zero. On a canvas 100 wide, an
    // image at left 90 and 20 wide keeps 10 columns.
    rect.width = std::min<uint32_t>(image.width, width - image.left);
    rect.height = std::min<uint32_t>(image.height, height - image.top);
    return rect;
}

} // namespace

// Readies the canvas for a new stream. The old state is dropped before anything can fail, so after
// false the size is 0 x 0 and `pixels` is null, which keepCanvas() and putBackCanvas() refuse.
bool gifStandardCompositor::begin(const gifReader& reader)
{
    const uint64_t count = uint64_t(reader.screenDescriptor.width) * reader.screenDescriptor.height;
    // A canvas of its own (kept at the same size, or new, its memory
    // unwritten) is cleared when first drawn on, which the first image
    // spares when it covers the canvas; pixels given are filled now,
    // whatever they held.
    const bool given = layout.pixels != nullptr;
    // Only the number of pixels has to match, since the old contents get cleared anyway: 100 x 50
    // and 50 x 100 both take 5000 pixels and share the memory.
    const bool sameSize = !given && count <= canvasPixelLimit && ownPixels.size() == count;
    const bool clearedWhenDrawn = !given && !layout.background && count <= canvasPixelLimit;
    width = height = 0;
    pixels = nullptr;
    if (given)
        ownPixels = {};
    else if (!sameSize)
        ownPixels.clear();
    pendingDisposal = 0;
    pendingRect = {};
    changed = {};
    // Fresh memory filled from a background needs no later clear, and neither do given pixels;
    // kept memory does, with or without a background.
    clearPending = sameSize || clearedWhenDrawn;
    forgetLastImage();
    if (count > canvasPixelLimit)
        return false;
    try {
        if (given && layout.background)
            std::copy_n(layout.background, size_t(count), layout.pixels);
        else if (given)
            std::fill_n(layout.pixels, size_t(count), transparentPixel);
        else if (!sameSize && layout.background)
            ownPixels.assign(layout.background, layout.background + size_t(count));
        else if (!sameSize)
            ownPixels.resize(size_t(count)); // unwritten: cleared when first drawn on
    } catch (const std::bad_alloc&) {
        ownPixels = {};
        return false;
    }
    // Set only once the memory is there and filled or marked for clearing, so a failed allocation
    // never leaves a size without pixels.
    pixels = given ? layout.pixels : ownPixels.data();
    width = reader.screenDescriptor.width;
    height = reader.screenDescriptor.height;
    globalTable = reader.screenDescriptor.globalTableFlag == 1;
    if (globalTable)
        toCanvasPalette(reader.globalColorTable, reader.screenDescriptor.globalTableEntries, globalPalette,
                        layout);
    // The array keeps its address from stream to stream, so the lookup built from its former
    // colours has to be dropped by hand; the next image that uses it builds it anew.
    forgetTablesOf(globalPalette);
    changed.area = changed.uncovered = {0, 0, width, height}; // a new canvas: all of it is to be shown
    return true;
}

// Moves the canvas out of the caller's pixels, which must still be readable during the call. Later
// begin() calls use own memory too, as the layout's pointer is dropped even when there is nothing
// to copy. If memory runs out the canvas is given up: size 0 x 0, null pixels and nothing pending.
void gifStandardCompositor::keepInOwnMemory()
{
    layout.pixels = nullptr;
    if (!pixels || pixels == ownPixels.data())
        return;
    try {
        ownPixels.assign(pixels, pixels + pixelCount());
        pixels = ownPixels.data();
    } catch (const std::bad_alloc&) {
        ownPixels = {};
        pixels = nullptr;
        width = height = 0;
        pendingDisposal = 0;
        pendingRect = {};
        changed = {};
        clearPending = false;
    }
}

// Has to follow every rewrite of a palette array: rowPainterFor() knows a lookup by the array's
// address and would otherwise paint with the old colours.
void gifStandardCompositor::forgetTablesOf(const uint32_t* palette)
{
    if (palette == globalPalette)
        globalLookupBuilt = false;
    if (palette == localPalette)
        localLookupBuilt = false;
}

gifRowPainter gifStandardCompositor::rowPainterFor(const uint32_t* palette, const gifGraphicControl* control)
{
    // Any pointer but `globalPalette` is taken for `localPalette`, so a palette held elsewhere
    // must not be passed in.
    const bool global = palette == globalPalette;
    paletteRows& lookup = global ? globalLookup : localLookup;
    bool& built = global ? globalLookupBuilt : localLookupBuilt;
    // Built on first use and then shared by the images that follow, so a global table is set up
    // once however many images paint with it.
    if (!built)
        lookup.setColours(palette);
    built = true;
    const bool transparent = control && control->transparencyFlag == 1;
    return {&lookup, transparent, transparent ? uint8_t(control->transparentIndex) : uint8_t(0)};
}

// True when painting the image overwrites all canvas pixels, so what they held does not matter.
// The data must be complete for the whole image, not just its visible part: on a 10 x 10 canvas a
// 12 x 10 image needs 120 indices, and 119 are refused.
bool gifStandardCompositor::coversCanvas(const gifImageDescriptor& image, const gifGraphicControl* control,
                                         uint32_t length) const
{
    const bool transparent = control && control->transparencyFlag == 1;
    return !transparent && image.left == 0 && image.top == 0 && image.width >= width && image.height >= height &&
           length >= uint64_t(image.width) * image.height;
}

// Carries out a postponed clear, or drops it when the coming image overwrites the canvas anyway.
// It must run before the image is painted, or the clear would wipe it.
void gifStandardCompositor::settleClear(bool covered)
{
    if (clearPending && !covered)
        putBackground({0, 0, width, height});
    clearPending = false;
}

// Only marks the canvas for clearing; the old pixels stay until the next drawImage(). The pending
// disposal is dropped so that the last play's rectangle is not put back onto the new one.
void gifStandardCompositor::clear()
{
    clearPending = true;
    pendingDisposal = 0;
    pendingRect = {};
    changed.area = changed.uncovered = {0, 0, width, height};
    forgetLastImage();
}

void gifStandardCompositor::forgetLastImage() { lastImage.indices.release(); }

namespace {

bool copyDrawnImage(const gifDrawnImage& from, gifDrawnImage& to)
{
    to.image = from.image;
    std::memcpy(to.palette, from.palette, sizeof to.palette);
    return to.indices.copyOf(from.indices);
}

} // namespace

bool gifStandardCompositor::copyLastImage(gifDrawnImage& into) const { return copyDrawnImage(lastImage, into); }

void gifStandardCompositor::putBackLastImage(const gifDrawnImage& from)
{
    // Without a usable copy of the indices there is nothing to compare with, so the next image is
    // painted in full.
    if (!copyDrawnImage(from, lastImage))
        forgetLastImage();
}

bool gifStandardCompositor::keepCanvas(gifKeptCanvas& into) const
{
    // Disposal 3 needs the pixels in `savedRect`, which a kept canvas does not hold, so such a
    // frame could not be disposed of after being put back.
    if (!pixels || pendingDisposal == 3)
        return false;
    try {
        into.pixels.assign(pixels, pixels + pixelCount());
    } catch (const std::bad_alloc&) {
        into.pixels = {};
        return false;
    }
    into.disposal = pendingDisposal;
    into.rect = pendingRect;
    copyLastImage(into.image);
    return true;
}

bool gifStandardCompositor::putBackCanvas(const gifKeptCanvas& kept, const gifCanvasRect& area)
{
    // Changes not yet taken would be lost when `changed` is overwritten below, so takeChanged()
    // has to come first.
    const bool untaken = changed.area.width != 0 && changed.area.height != 0;
    if (!pixels || kept.pixels.size() != pixelCount() || untaken)
        return false;
    // Only `area` is compared and copied; outside it the canvas must already equal the kept one.
    // What is reported as changed is just the part that really differed.
    const gifCanvasRect differs = copyWhatDiffers(kept.pixels.data(), pixels, width, area);
    pendingDisposal = kept.disposal;
    pendingRect = kept.rect;
    changed = {differs, differs};
    putBackLastImage(kept.image);
    return true;
}

gifCanvasChange gifStandardCompositor::takeChanged()
{
    // Taking empties the record, so a change is reported once and the next one starts from
    // nothing.
    const gifCanvasChange taken = changed;
    changed = {};
    return taken;
}

// Carries out what the image drawn last asked for, just before the next one is drawn. The
// rectangle counts as changed and as uncovered, since pixels under the old image come back into
// view. Disposals other than 2 and 3 leave the canvas alone.
void gifStandardCompositor::dispose()
{
    if (pendingDisposal == 2 || pendingDisposal == 3) {
        growToInclude(changed.area, pendingRect);
        growToInclude(changed.uncovered, pendingRect);
    }
    if (pendingDisposal == 2)
        putBackground(pendingRect);
    // Saved rows are packed at the rectangle's width, canvas rows lie `width` apart. For a 20 x 10
    // rectangle at left 5, top 3 on a canvas 100 wide, row 2 is read from 40 and written to 505.
    uint32_t* rows = pixels + size_t(pendingRect.top) * width + pendingRect.left;
    for (uint32_t y = 0; pendingDisposal == 3 && y < pendingRect.height; ++y)
        std::copy_n(savedRect.data() + size_t(y) * pendingRect.width, pendingRect.width, rows + size_t(y) * width);
    pendingDisposal = 0;
    pendingRect = {};
}

// The rectangle must already be clipped to the canvas. A background is read at the canvas's own
// offsets, so it has to be as large as the canvas.
void gifStandardCompositor::putBackground(const gifCanvasRect& rect)
{
    for (uint32_t y = rect.top; y < rect.top + rect.height; ++y) {
        const size_t start = size_t(y) * width + rect.left;
        if (layout.background)
            std::copy_n(layout.background + start, rect.width, pixels + start);
        else
            std::fill_n(pixels + start, rect.width, transparentPixel);
    }
}

void gifStandardCompositor::saveRect(const gifCanvasRect& rect)
{
    // Grows to the largest rectangle once, then is only overwritten.
    if (savedRect.size() < size_t(rect.width) * rect.height)
        savedRect.resize(size_t(rect.width) * rect.height);
    // The rows are packed without gaps, the form in which dispose() reads them back through the
    // same `pendingRect`.
    const uint32_t* rows = pixels + size_t(rect.top) * width + rect.left;
    for (uint32_t y = 0; y < rect.height; ++y)
        std::copy_n(rows + size_t(y) * width, rect.width, savedRect.data() + size_t(y) * rect.width);
}

namespace {

// Each image row that the data did not complete (`length` indices in stored
// order) copied from the nearest completed row above it, within `visible`;
// rows above the first completed one stay as they are.
void fillRowsNotDecoded(uint32_t* canvas, uint32_t canvasWidth, const gifCanvasRect& visible, uint32_t length,
                        const gifImageDescriptor& image)
{
    // Completeness is worked out in stored order but noted by image row. With 8 interlaced rows of
    // 10 pixels and 25 indices, rows 0 and 4 are complete and row 2 is half there: rows 1 to 3
    // become copies of row 0, and rows 5 to 7 of row 4.
    std::vector<bool> complete(image.height, false);
    uint32_t stored = 0;
    for (const gifRowPass& pass : gifStoredRowPasses(image.interlaceFlag == 1))
        for (uint32_t row = pass.first; row < image.height; row += pass.step, ++stored)
            complete[row] = (uint64_t(stored) + 1) * image.width <= length;
    const uint32_t* above = nullptr;
    for (uint32_t row = 0; row < visible.height; ++row) {
        uint32_t* line = canvas + size_t(visible.top + row) * canvasWidth + visible.left;
        if (complete[row])
            above = line;
        else if (above)
            std::copy_n(above, visible.width, line);
    }
}

// The rows of an image in stored order, each painted by `painter`; data
// that ends early leaves the rest of the rectangle undrawn.
void paintStoredRows(uint32_t* canvas, uint32_t canvasWidth, const gifCanvasRect& visible, const uint8_t* indices,
                     uint32_t length, const gifImageDescriptor& image, const gifRowPainter& painter)
{
    const bool interlaced = image.interlaceFlag == 1;
    uint32_t stored = 0;
    for (const gifRowPass& pass : gifStoredRowPasses(interlaced))
        for (uint32_t row = pass.first; row < image.height; row += pass.step, ++stored) {
            const size_t offset = size_t(stored) * image.width;
            // Stored offsets only grow, so once the data is used up no later pass has any either.
            if (offset >= length)
                return;
            // Rows below the canvas are not painted but still count in `stored`, because their
            // indices take up room in the data.
            if (row >= visible.height)
                continue;
            // The row where the data stops is painted as far as it goes: 10 wide, 6 visible and 25
            // indices give the third stored row min(6, 5) = 5 pixels.
            const uint32_t count = uint32_t(std::min<size_t>(visible.width, length - offset));
            painter.paint(canvas + size_t(visible.top + row) * canvasWidth + visible.left, indices + offset,
                          count);
        }
}

} // namespace

gifCanvasRect gifStandardCompositor::paintRows(const uint8_t* indices, uint32_t length,
                                               const gifImageDescriptor& image, const uint32_t* palette,
                                               const gifGraphicControl* control, const uint8_t* previous)
{
    const gifCanvasRect visible = clippedRect(image, width, height);
    if (visible.width == 0 || visible.height == 0)
        return {};
    const gifRowPainter painter = rowPainterFor(palette, control);
    // This way does not look at `length`, so `previous` may be given only when both images have
    // complete data; repeatsLastImage() sees to that.
    if (previous)
        return paintWhereIndicesDiffer(pixels, width, visible, indices, previous, image, painter);
    paintStoredRows(pixels, width, visible, indices, length, image, painter);
    return visible;
}

// Draws one image over the canvas in a fixed order: dispose of the image before, settle a
// postponed clear, save what lies beneath if disposal 3 will need it, paint, then keep the indices
// for the next image. Images must come in stream order, as each builds on the canvas and the
// pending disposal left by the one before.
int32_t gifStandardCompositor::drawImage(gifReader& reader, uint32_t image)
{
    dispose();
    const gifImageDescriptor& descriptor = *reader.imageDescriptors.at(image);
    const gifGraphicControl* control = controlOf(reader, image);

    const gifSwitches& switches = reader.switches();
    const gifCanvasRect rect = clippedRect(descriptor, width, height);
    pendingDisposal = disposalOf(control, switches);
    pendingRect = rect;

    coveredCanvas = false;
    // An image without area has nothing to decode and counts as clean, yet a postponed clear must
    // still happen, or the last play's pixels would show.
    if (descriptor.width == 0 || descriptor.height == 0) {
        settleClear(false);
        if (pendingDisposal == 3)
            saveRect(rect);
        return 1;
    }
    const gifDecodedImage decoded = reader.decodeImage(image);

    const uint8_t* localTable = descriptor.localTableFlag == 1 && image < reader.localColorTables.size()
                                    ? reader.localColorTables.at(image)
                                    : nullptr;
    const uint32_t* palette = nullptr;
    if (localTable) {
        // The size field holds one less than the number of bits: 0 gives 2 colours, 7 gives 256.
        toCanvasPalette(localTable, 2u << descriptor.localTableSize, localPalette, layout);
        forgetTablesOf(localPalette);
        palette = localPalette;
    } else if (globalTable) {
        // When no branch applies, `palette` stays null and nothing is painted, but the disposal
        // and the decoder's result still count.
        palette = globalPalette;
    } else if (switches.noTableDrawsBlack) {
        // Every index past the (empty) table: opaque black.
        toCanvasPalette(nullptr, 0, localPalette, layout);
        forgetTablesOf(localPalette);
        palette = localPalette;
    }
    // An image to be put back by disposal 3 saves what lies beneath it: on a
    // canvas cleared for a new play that is the cleared canvas, never the
    // last play's pixels, so the canvas is cleared even beneath a covering
    // image.
    coveredCanvas =
        palette && decoded.indices && pendingDisposal != 3 && coversCanvas(descriptor, control, decoded.length);
    settleClear(coveredCanvas);
    if (pendingDisposal == 3)
        saveRect(rect);
    if (palette && decoded.indices && decoded.length > 0) {
        // Asked before keepForNextImage() replaces the last image, whose indices the comparison
        // reads.
        const bool repeats = repeatsLastImage(descriptor, control, palette, decoded.length);
        growToInclude(changed.area, paintRows(decoded.indices, decoded.length, descriptor, palette, control,
                                              repeats ? lastImage.indices.indices : nullptr));
    }
    // A cut interlaced first image shows as its early passes, stretched.
    const bool cutShort = decoded.length < uint64_t(descriptor.width) * descriptor.height;
    // Needs a palette because only painted rows can be copied down; with transparency the copies
    // would cover what should show through.
    if (switches.fillsCutInterlacedFirstImage && image == 0 && descriptor.interlaceFlag == 1 &&
        !hasTransparency(control) && palette && cutShort)
        fillRowsNotDecoded(pixels, width, rect, decoded.length, descriptor);
    keepForNextImage(reader, image, decoded, palette);
    return decoded.result;
}

// Tells whether the canvas still shows the last image where this one goes, so that equal indices
// mean equal pixels. The palettes are compared by colour, not by address: if entry 5 turned from
// red to blue, the indices could all match while the picture changed.
bool gifStandardCompositor::repeatsLastImage(const gifImageDescriptor& image, const gifGraphicControl* control,
                                             const uint32_t* palette, uint32_t length) const
{
    return keepsLastImage() && !clearPending && !hasTransparency(control) && samePlace(image, lastImage.image) &&
           length == uint64_t(image.width) * image.height && length == lastImage.indices.length &&
           std::memcmp(palette, lastImage.palette, sizeof lastImage.palette) == 0;
}

void gifStandardCompositor::keepForNextImage(gifReader& reader, uint32_t image, const gifDecodedImage& decoded,
                                             const uint32_t* palette)
{
    const gifImageDescriptor& descriptor = *reader.imageDescriptors.at(image);
    // The canvas keeps what this image paints only if its disposal leaves it.
    const bool keepable = palette && decoded.indices && pendingDisposal <= 1 &&
                          !hasTransparency(controlOf(reader, image)) &&
                          decoded.length == uint64_t(descriptor.width) * descriptor.height;
    // Indices are kept only if the next image could use them; after the last image known so far,
    // `imagesMayFollow` decides.
    const bool nextMayRepeat = image + 1 < reader.imageDescriptors.size()
                                   ? samePlace(*reader.imageDescriptors.at(image + 1), descriptor) &&
                                         !hasTransparency(controlOf(reader, image + 1))
                                   : imagesMayFollow;
    // The reader is asked last, so it hands over indices only when they are wanted. If it cannot,
    // the older ones are dropped too, since they no longer describe the canvas.
    if (!keepable || !nextMayRepeat || !reader.keepDecodedIndices(decoded, lastImage.indices)) {
        forgetLastImage();
        return;
    }
    lastImage.image = descriptor;
    // Copied rather than pointed to, because the next image with a local table overwrites
    // `localPalette`.
    std::memcpy(lastImage.palette, palette, sizeof lastImage.palette);
}
