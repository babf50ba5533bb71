// Palettes and colour mapping for gifQuantizer.h. Median cut works on a
// histogram of 5 bits per channel; the nearest-colour search is cached per
// 6-bit-per-channel cell, which keeps dithering of large pictures fast.
#include "tools/gifwrite/gifQuantizer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

namespace {

// Turns true-colour pixels into a palette and one index per pixel. gifMedianCutPalette bins the
// pixels into histogram cells with channel sums beside them, splits boxes of cells until there are
// enough, and takes one mean colour from each box. gifMapToPalette then sends each pixel, shifted
// by a dither offset or by carried error, through a nearestColor whose cache lasts for that one
// call. gifQuantize runs the two in this order because the mapping needs the finished palette. Box
// bounds are inclusive at both ends throughout, so a side of 0 means one cell thick.
struct histogramBox {
    int low[3];
    int high[3]; // inclusive, in 5-bit units
    uint64_t population;
};

using histogram = std::vector<uint32_t>; // 32768 cells, index r << 10 | g << 5 | b

int cell(int r, int g, int b) { return r << 10 | g << 5 | b; }

// Shrinks the box to the cells it really holds and counts its pixels.
void fitBox(const histogram& counts, histogramBox& box)
{
    // The bounds start inverted, so the first occupied cell sets both ends on every axis.
    int low[3] = {31, 31, 31};
    int high[3] = {0, 0, 0};
    uint64_t population = 0;
    for (int r = box.low[0]; r <= box.high[0]; ++r)
        for (int g = box.low[1]; g <= box.high[1]; ++g)
            for (int b = box.low[2]; b <= box.high[2]; ++b) {
                uint32_t n = counts[cell(r, g, b)];
                if (!n)
                    continue;
                population += n;
                int v[3] = {r, g, b};
                for (int a = 0; a < 3; ++a) {
                    low[a] = std::min(low[a], v[a]);
                    high[a] = std::max(high[a], v[a]);
                }
            }
    // An empty box gets population 0 but keeps its old bounds; the inverted starting values are
    // never stored.
    box.population = population;
    if (population)
        for (int a = 0; a < 3; ++a) {
            box.low[a] = low[a];
            box.high[a] = high[a];
        }
}

// Counts the pixels in one plane of the box. Flattening a copy of the box to a single value on
// `axis` lets the same three loops serve all three axes.
uint64_t sliceCount(const histogram& counts, const histogramBox& box, int axis, int value)
{
    histogramBox slice = box;
    slice.low[axis] = slice.high[axis] = value;
    uint64_t n = 0;
    for (int r = slice.low[0]; r <= slice.high[0]; ++r)
        for (int g = slice.low[1]; g <= slice.high[1]; ++g)
            for (int b = slice.low[2]; b <= slice.high[2]; ++b)
                n += counts[cell(r, g, b)];
    return n;
}

// The sums hold full 8-bit values, so the mean keeps detail the 5-bit cells drop: reds 9 and 14
// share cell 1 and average to 23 / 2 = 11, rounded down. A box without pixels gives black.
gifColor boxMean(const histogram& counts, const std::vector<uint64_t>& sums, const histogramBox& box)
{
    uint64_t total = 0, sum[3] = {0, 0, 0};
    for (int r = box.low[0]; r <= box.high[0]; ++r)
        for (int g = box.low[1]; g <= box.high[1]; ++g)
            for (int b = box.low[2]; b <= box.high[2]; ++b) {
                int c = cell(r, g, b);
                if (!counts[c])
                    continue;
                total += counts[c];
                for (int a = 0; a < 3; ++a)
                    sum[a] += sums[size_t(c) * 3 + a];
            }
    if (!total)
        return {};
    return {uint8_t(sum[0] / total), uint8_t(sum[1] / total), uint8_t(sum[2] / total)};
}

int clampByte(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Nearest palette colour, cached per 6-bit cell.
class nearestColor {
public:
    // The cache has 64 * 64 * 64 = 2^18 entries, with -1 for a cell not yet searched. The palette
    // is held by reference, so it must outlive this object and stay unchanged, or cached indices
    // go stale.
    explicit nearestColor(const std::vector<gifColor>& palette) : palette(palette), cache(1u << 18, -1) { }

    int find(int r, int g, int b)
    {
        // Channels must already lie in 0..255, which the callers ensure with clampByte; otherwise
        // the key could fall outside the cache.
        int key = (r >> 2) << 12 | (g >> 2) << 6 | (b >> 2);
        if (cache[key] < 0) {
            // Distance is measured from the middle of the cell (13 becomes 12 + 2 = 14), so the
            // cached answer does not depend on which colour of the cell was asked for first.
            int cr = (r & ~3) + 2, cg = (g & ~3) + 2, cb = (b & ~3) + 2;
            int best = 0;
            int bestDistance = 1 << 30;
            for (size_t i = 0; i < palette.size(); ++i) {
                int dr = palette[i].red - cr, dg = palette[i].green - cg, db = palette[i].blue - cb;
                int d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
                // The weighted distance is at most 9 * 255 * 255 = 585225, well below the starting
                // value, so the first entry is always taken. The strict comparison lets the
                // earlier of two equally near entries win.
                if (d < bestDistance) {
                    bestDistance = d;
                    best = int(i);
                }
            }
            cache[key] = int16_t(best);
        }
        return cache[key];
    }

private:
    const std::vector<gifColor>& palette;
    std::vector<int16_t> cache;
};

} // namespace

std::vector<gifColor> gifGrayPalette(int entries)
{
    std::vector<gifColor> palette;
    for (int i = 0; i < entries; ++i) {
        // Four entries give 0, 85, 170 and 255. A single entry is black, which also avoids
        // dividing by zero.
        uint8_t v = uint8_t(entries > 1 ? i * 255 / (entries - 1) : 0);
        palette.push_back({v, v, v});
    }
    return palette;
}

// Blue varies fastest, so level (r, g, b) sits at index r * 42 + g * 6 + b, from 0 for black to
// 251 for white.
std::vector<gifColor> gifCubePalette()
{
    std::vector<gifColor> palette;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 7; ++g)
            for (int b = 0; b < 6; ++b)
                palette.push_back({uint8_t(r * 255 / 5), uint8_t(g * 255 / 6), uint8_t(b * 255 / 5)});
    return palette;
}

std::vector<gifColor> gifMedianCutPalette(const std::vector<const gifRgbImage*>& pictures, int maxColors)
{
    histogram counts(32768, 0);
    std::vector<uint64_t> sums(32768 * 3, 0);
    for (const gifRgbImage* picture : pictures)
        for (const gifColor& p : picture->pixels) {
            int c = cell(p.red >> 3, p.green >> 3, p.blue >> 3);
            ++counts[c];
            sums[size_t(c) * 3 + 0] += p.red;
            sums[size_t(c) * 3 + 1] += p.green;
            sums[size_t(c) * 3 + 2] += p.blue;
        }

    std::vector<histogramBox> boxes;
    histogramBox all = {{0, 0, 0}, {31, 31, 31}, 0};
    fitBox(counts, all);
    // Without pixels there is nothing to split or average, so the palette is one black entry
    // rather than empty.
    if (!all.population)
        return {gifColor{}};
    boxes.push_back(all);

    while (int(boxes.size()) < maxColors) {
        // Split the box with the most pixels times its longest side.
        int chosen = -1;
        uint64_t bestScore = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            const histogramBox& b = boxes[i];
            int side = std::max({b.high[0] - b.low[0], b.high[1] - b.low[1], b.high[2] - b.low[2]});
            // Wide boxes can outrank fuller ones: 100 pixels with side 2 score 200, against 150
            // for 150 pixels with side 1. Side 0 is a single cell and cannot be split.
            uint64_t score = b.population * uint64_t(side);
            if (side > 0 && score > bestScore) {
                bestScore = score;
                chosen = int(i);
            }
        }
        if (chosen < 0)
            break; // every box is a single cell
        histogramBox box = boxes[chosen];
        // Equal sides keep the earlier axis: red, then green, then blue.
        int axis = 0;
        for (int a = 1; a < 3; ++a)
            if (box.high[a] - box.low[a] > box.high[axis] - box.low[axis])
                axis = a;
        uint64_t below = 0;
        int split = box.low[axis];
        // Stops at the plane where half the pixels are reached: planes of 5, 1 and 4 pixels split
        // after the first. The loop never reaches the last plane, so `second` keeps it, and since
        // the box was fitted, both end planes hold pixels and neither half is empty.
        for (int v = box.low[axis]; v < box.high[axis]; ++v) {
            below += sliceCount(counts, box, axis, v);
            split = v;
            if (below * 2 >= box.population)
                break;
        }
        histogramBox first = box, second = box;
        first.high[axis] = split;
        second.low[axis] = split + 1;
        fitBox(counts, first);
        fitBox(counts, second);
        boxes[chosen] = first;
        if (second.population)
            boxes.push_back(second);
    }

    std::vector<gifColor> palette;
    for (const histogramBox& box : boxes)
        palette.push_back(boxMean(counts, sums, box));
    return palette;
}

std::vector<uint8_t> gifMapToPalette(const gifRgbImage& picture, const std::vector<gifColor>& palette,
                                     gifDither dither)
{
    nearestColor nearest(palette);
    const uint32_t w = picture.width, h = picture.height;
    std::vector<uint8_t> out(size_t(w) * h);

    if (dither != gifDither::floydSteinberg) {
        static const int bayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                        {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                        {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                        {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const gifColor& p = picture.at(x, y);
                // The matrix runs from 0 to 63, so offsets run from -16 to 15, the same for all
                // three channels of a pixel. Without dithering the offset is 0 and the plain
                // nearest colour results.
                int offset = dither == gifDither::ordered ? (bayer[y & 7][x & 7] - 32) / 2 : 0;
                out[size_t(y) * w + x] = uint8_t(nearest.find(
                    clampByte(p.red + offset), clampByte(p.green + offset), clampByte(p.blue + offset)));
            }
        return out;
    }

    // Floyd-Steinberg, error in 1/16 units carried in two rows.
    std::vector<std::array<int, 3>> thisRow(w + 2), nextRow(w + 2);
    for (uint32_t y = 0; y < h; ++y) {
        // After the swap this row still holds errors already used, so it is cleared first. Column
        // x is stored at x + 1; the spare entry at each end takes the error pushed past the
        // picture's edges, with no edge tests.
        std::fill(nextRow.begin(), nextRow.end(), std::array<int, 3>{0, 0, 0});
        for (uint32_t x = 0; x < w; ++x) {
            const gifColor& p = picture.at(x, y);
            int want[3] = {clampByte(p.red + thisRow[x + 1][0] / 16), clampByte(p.green + thisRow[x + 1][1] / 16),
                           clampByte(p.blue + thisRow[x + 1][2] / 16)};
            int index = nearest.find(want[0], want[1], want[2]);
            out[size_t(y) * w + x] = uint8_t(index);
            int got[3] = {palette[index].red, palette[index].green, palette[index].blue};
            for (int a = 0; a < 3; ++a) {
                // The error is taken from the clamped value, which keeps it from growing without
                // limit, and against the real palette colour, not the cell middle used in the
                // search. The weights 7, 3, 5 and 1 add up to 16, so all of it is passed on: an
                // error of 20 adds 140 to the right neighbour, which reads it as 140 / 16 = 8.
                int error = want[a] - got[a];
                thisRow[x + 2][a] += error * 7;
                nextRow[x][a] += error * 3;
                nextRow[x + 1][a] += error * 5;
                nextRow[x + 2][a] += error * 1;
            }
        }
        std::swap(thisRow, nextRow);
    }
    return out;
}

// Indices are stored as bytes, so maxColors must not exceed 256.
gifIndexedImage gifQuantize(const gifRgbImage& picture, int maxColors, gifDither dither)
{
    gifIndexedImage result;
    result.palette = gifMedianCutPalette({&picture}, maxColors);
    result.indices = gifMapToPalette(picture, result.palette, dither);
    return result;
}
