// The standard compositor's pixel work: palettes converted once per table,
// rows painted straight from colour indices, and the disposal of the image
// drawn last.
#include "frames/standardCompositor.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <span>

#include "frames/indexDifference.h"
#include "frames/paletteRow.h"
#include "frames/rgbaPixel.h"

namespace {

uint32_t opaqueCanvasPixel(const gifCanvasLayout& layout, uint8_t red, uint8_t green, uint8_t blue)
{
    return layout.opaquePixel ? layout.opaquePixel(red, green, blue) : rgbaPixel(red, green, blue, 255);
}

// `entries` declared colours of `table` as canvas pixels of `layout`; the
// entries past them are opaque black.
void toCanvasPalette(const uint8_t* table, uint32_t entries, uint32_t* palette, const gifCanvasLayout& layout)
{
    const uint32_t declared = std::min<uint32_t>(entries, 256);
    for (uint32_t i = 0; i < declared; ++i)
        palette[i] = opaqueCanvasPixel(layout, table[3 * i], table[3 * i + 1], table[3 * i + 2]);
    std::fill(palette + declared, palette + 256, opaqueCanvasPixel(layout, 0, 0, 0));
}

} // namespace

void growToInclude(gifCanvasRect& box, const gifCanvasRect& rect)
{
    if (rect.width == 0 || rect.height == 0)
        return;
    if (box.width == 0 || box.height == 0) {
        box = rect;
        return;
    }
    const uint32_t right = std::max(box.left + box.width, rect.left + rect.width);
    const uint32_t bottom = std::max(box.top + box.height, rect.top + rect.height);
    box.left = std::min(box.left, rect.left);
    box.top = std::min(box.top, rect.top);
    box.width = right - box.left;
    box.height = bottom - box.top;
}

namespace {

const gifGraphicControl* controlOf(const gifReader& reader, uint32_t image)
{
    return image < reader.graphicControls.size() ? reader.graphicControls.at(image) : nullptr;
}

bool hasTransparency(const gifGraphicControl* control) { return control && control->transparencyFlag == 1; }

// Whether two images cover the same rectangle with their rows stored in the same order.
bool samePlace(const gifImageDescriptor& a, const gifImageDescriptor& b)
{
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
    rect.width = std::min<uint32_t>(image.width, width - image.left);
    rect.height = std::min<uint32_t>(image.height, height - image.top);
    return rect;
}

} // namespace

bool gifStandardCompositor::begin(const gifReader& reader)
{
    const uint64_t pixels = uint64_t(reader.screenDescriptor.width) * reader.screenDescriptor.height;
    // A canvas of the same size is kept and cleared when first drawn on.
    const bool sameSize = pixels <= canvasPixelLimit && canvas.size() == pixels;
    width = height = 0;
    if (!sameSize)
        canvas.clear();
    pendingDisposal = 0;
    pendingRect = {};
    changed = {};
    clearPending = sameSize;
    forgetLastImage();
    if (pixels > canvasPixelLimit)
        return false;
    try {
        if (!sameSize && layout.background)
            canvas.assign(layout.background, layout.background + size_t(pixels));
        else if (!sameSize)
            canvas.assign(size_t(pixels), transparentPixel);
    } catch (const std::bad_alloc&) {
        canvas = {};
        return false;
    }
    width = reader.screenDescriptor.width;
    height = reader.screenDescriptor.height;
    globalTable = reader.screenDescriptor.globalTableFlag == 1;
    if (globalTable)
        toCanvasPalette(reader.globalColorTable, reader.screenDescriptor.globalTableEntries, globalPalette, layout);
    forgetTablesOf(globalPalette);
    changed.area = changed.uncovered = {0, 0, width, height}; // a new canvas: all of it is to be shown
    return true;
}

void gifStandardCompositor::forgetTablesOf(const uint32_t* palette)
{
    if (pairTableOf == palette)
        pairTableOf = nullptr;
    if (quadTableOf == palette)
        quadTableOf = nullptr;
}

bool gifStandardCompositor::coversCanvas(const gifImageDescriptor& image, const gifGraphicControl* control,
                                         uint32_t length) const
{
    const bool transparent = control && control->transparencyFlag == 1;
    return !transparent && image.left == 0 && image.top == 0 && image.width >= width && image.height >= height &&
           length >= uint64_t(image.width) * image.height;
}

void gifStandardCompositor::settleClear(bool covered)
{
    if (clearPending && !covered)
        putBackground({0, 0, width, height});
    clearPending = false;
}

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
    if (!copyDrawnImage(from, lastImage))
        forgetLastImage();
}

gifCanvasChange gifStandardCompositor::takeChanged()
{
    const gifCanvasChange taken = changed;
    changed = {};
    return taken;
}

void gifStandardCompositor::dispose()
{
    if (pendingDisposal == 2 || pendingDisposal == 3) {
        growToInclude(changed.area, pendingRect);
        growToInclude(changed.uncovered, pendingRect);
    }
    if (pendingDisposal == 2)
        putBackground(pendingRect);
    uint32_t* rows = canvas.data() + size_t(pendingRect.top) * width + pendingRect.left;
    for (uint32_t y = 0; pendingDisposal == 3 && y < pendingRect.height; ++y)
        std::copy_n(savedRect.data() + size_t(y) * pendingRect.width, pendingRect.width, rows + size_t(y) * width);
    pendingDisposal = 0;
    pendingRect = {};
}

void gifStandardCompositor::putBackground(const gifCanvasRect& rect)
{
    for (uint32_t y = rect.top; y < rect.top + rect.height; ++y) {
        const size_t start = size_t(y) * width + rect.left;
        if (layout.background)
            std::copy_n(layout.background + start, rect.width, canvas.data() + start);
        else
            std::fill_n(canvas.data() + start, rect.width, transparentPixel);
    }
}

void gifStandardCompositor::saveRect(const gifCanvasRect& rect)
{
    // Grows to the largest rectangle once, then is only overwritten.
    if (savedRect.size() < size_t(rect.width) * rect.height)
        savedRect.resize(size_t(rect.width) * rect.height);
    const uint32_t* rows = canvas.data() + size_t(rect.top) * width + rect.left;
    for (uint32_t y = 0; y < rect.height; ++y)
        std::copy_n(rows + size_t(y) * width, rect.width, savedRect.data() + size_t(y) * rect.width);
}

namespace {

// The rows of an image in stored order, each painted through `lookup` (over
// what is there when the image has a transparent index); data that ends
// early leaves the rest of the rectangle undrawn.
template <typename Lookup>
void paintStoredRows(uint32_t* canvas, uint32_t canvasWidth, const gifCanvasRect& visible, const uint8_t* indices,
                     uint32_t length, const gifImageDescriptor& image, const uint32_t* palette,
                     const gifGraphicControl* control, const Lookup& lookup)
{
    const bool transparent = control && control->transparencyFlag == 1;
    const uint8_t transparentIndex = control ? uint8_t(control->transparentIndex) : 0;
    const bool interlaced = image.interlaceFlag == 1;
    uint32_t stored = 0;
    for (const gifRowPass& pass : gifStoredRowPasses(interlaced))
        for (uint32_t row = pass.first; row < image.height; row += pass.step, ++stored) {
            const size_t offset = size_t(stored) * image.width;
            if (offset >= length)
                return;
            if (row >= visible.height)
                continue;
            const uint32_t count = uint32_t(std::min<size_t>(visible.width, length - offset));
            uint32_t* to = canvas + size_t(visible.top + row) * canvasWidth + visible.left;
            if (transparent)
                paintRowOverWith(to, indices + offset, count, palette, transparentIndex, lookup);
            else
                paintRowWith(to, indices + offset, count, palette, lookup);
        }
}

// `count` indices painted at `to` through an image's lookup: a whole row or
// any stretch of one.
template <typename Lookup>
struct lookupRowPainter {
    const uint32_t* palette;
    const Lookup& lookup;
    void paint(uint32_t* to, const uint8_t* indices, uint32_t count) const
    {
        paintRowWith(to, indices, count, palette, lookup);
    }
};

// The image's rows painted through `lookup`: all of them, or, with the
// indices `previous` it repeats, only where it differs from them. The part
// painted. Flattened so that the row painter stays inlined in both row
// loops: called from two places, it was otherwise left out of line, which
// costs images painted whole 8% more instructions.
template <typename Lookup>
[[gnu::flatten]] gifCanvasRect
paintImageRows(uint32_t* canvas, uint32_t canvasWidth, const gifCanvasRect& visible, const uint8_t* indices,
               uint32_t length, const gifImageDescriptor& image, const uint32_t* palette,
               const gifGraphicControl* control, const uint8_t* previous, const Lookup& lookup)
{
    if (previous)
        return paintWhereIndicesDiffer(canvas, canvasWidth, visible, indices, previous, image,
                                       lookupRowPainter<Lookup>{palette, lookup});
    paintStoredRows(canvas, canvasWidth, visible, indices, length, image, palette, control, lookup);
    return visible;
}

// Below this many pixels an image is painted by plain lookups rather than
// pay for building a wider table.
constexpr uint64_t tableWorthPixels = 1024;

} // namespace

gifCanvasRect gifStandardCompositor::paintRows(const uint8_t* indices, uint32_t length,
                                               const gifImageDescriptor& image, const uint32_t* palette,
                                               const gifGraphicControl* control, uint16_t minimumCodeSize,
                                               const uint8_t* previous)
{
    const gifCanvasRect visible = clippedRect(image, width, height);
    if (visible.width == 0 || visible.height == 0)
        return {};
    const bool fewColours = minimumCodeSize >= 2 && minimumCodeSize <= 4;
    const bool worthTable = uint64_t(visible.width) * visible.height >= tableWorthPixels;
    if (minimumCodeSize == 2 && (quadTableOf == palette || worthTable)) {
        if (quadTableOf != palette) {
            buildQuadTable(palette, quadTable);
            quadTableOf = palette;
        }
        return paintImageRows(canvas.data(), width, visible, indices, length, image, palette, control, previous,
                              paletteQuadLookup{&quadTable});
    } else if (fewColours && (pairTableOf == palette || worthTable)) {
        if (pairTableOf != palette) {
            buildPairTable(palette, pairTable);
            pairTableOf = palette;
        }
        return paintImageRows(canvas.data(), width, visible, indices, length, image, palette, control, previous,
                              palettePairLookup{&pairTable});
    } else {
        return paintImageRows(canvas.data(), width, visible, indices, length, image, palette, control, previous,
                              paletteLookup{palette});
    }
}

int32_t gifStandardCompositor::drawImage(gifReader& reader, uint32_t image)
{
    dispose();
    const gifImageDescriptor& descriptor = *reader.imageDescriptors.at(image);
    const gifGraphicControl* control = controlOf(reader, image);

    const gifCanvasRect rect = clippedRect(descriptor, width, height);
    pendingDisposal = control ? control->disposalMethod : 0;
    pendingRect = rect;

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
        toCanvasPalette(localTable, 2u << descriptor.localTableSize, localPalette, layout);
        forgetTablesOf(localPalette);
        palette = localPalette;
    } else if (globalTable) {
        palette = globalPalette;
    }
    settleClear(palette && decoded.indices && coversCanvas(descriptor, control, decoded.length));
    if (pendingDisposal == 3)
        saveRect(rect);
    if (palette && decoded.indices && decoded.length > 0) {
        const bool repeats = repeatsLastImage(descriptor, control, palette, decoded.length);
        growToInclude(changed.area, paintRows(decoded.indices, decoded.length, descriptor, palette, control,
                                              *reader.minimumCodeSizes.at(image),
                                              repeats ? lastImage.indices.indices : nullptr));
    }
    keepForNextImage(reader, image, decoded, palette);
    return decoded.result;
}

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
    const bool nextMayRepeat = image + 1 < reader.imageDescriptors.size() &&
                               samePlace(*reader.imageDescriptors.at(image + 1), descriptor) &&
                               !hasTransparency(controlOf(reader, image + 1));
    if (!keepable || !nextMayRepeat || !reader.keepDecodedIndices(decoded, lastImage.indices)) {
        forgetLastImage();
        return;
    }
    lastImage.image = descriptor;
    std::memcpy(lastImage.palette, palette, sizeof lastImage.palette);
}
