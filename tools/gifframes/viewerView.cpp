// The viewer's scale, placement and painting (see viewerView.h). Places are
// kept on whole window pixels, so that a whole zoom maps every picture pixel
// to a square of exactly zoom x zoom window pixels.
#include "tools/gifframes/viewerView.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The tolerance takes in a scale that arithmetic has left a hair off a whole number. Scales below
// 1 never count as whole, so 0.5 is blended when smoothing is on.
bool isWholeZoom(double scale) { return scale >= 1 && std::fabs(scale - std::round(scale)) < 1e-9; }

// One axis of viewClamped: centred when the picture fits, else no gap at either end.
double clampedStart(double start, double extent, int32_t room)
{
    // The floor keeps an odd gap on whole pixels: room 101 and extent 50 give 25, not 25.5.
    if (extent <= room)
        return std::floor((room - extent) / 2);
    // Here room - extent is negative, so the bounds are in the order std::clamp needs: room 100
    // and extent 250 hold the start between -150 and 0.
    return std::round(std::clamp(start, room - extent, 0.0));
}

// x and y count from the picture's corner. They must not be negative, since integer division
// rounds towards zero and would make the squares at the corner double width.
uint32_t backgroundAt(const viewLook& look, int32_t x, int32_t y)
{
    switch (look.background) {
    case viewBackground::checkerboard:
        return ((x / viewCheckerSquare + y / viewCheckerSquare) % 2) == 0 ? viewCheckerLight : viewCheckerDark;
    case viewBackground::black:
        return 0x000000;
    case viewBackground::white:
        return 0xFFFFFF;
    case viewBackground::gifColour:
        return look.gifColour & 0xFFFFFF;
    }
    return 0;
}

// The blend of four picture pixels (weights summing to 1) over `under`,
// transparent ones counting as nothing.
uint32_t blendOver(const uint32_t (&pixels)[4], const double (&weights)[4], uint32_t transparent, uint32_t under)
{
    double red = 0, green = 0, blue = 0, cover = 0;
    for (int i = 0; i < 4; ++i) {
        // A transparent pixel's stored colour must not tint the edge; its weight falls to `under`
        // through `rest`.
        if (pixels[i] == transparent)
            continue;
        red += weights[i] * double((pixels[i] >> 16) & 0xFF);
        green += weights[i] * double((pixels[i] >> 8) & 0xFF);
        blue += weights[i] * double(pixels[i] & 0xFF);
        cover += weights[i];
    }
    // Two opaque pixels of weight 0.25 and red 200 over red 100 give 100 + 0.5 * 100 = 150.
    const double rest = 1 - cover;
    auto channel = [&](double value, int shift) {
        return uint32_t(std::lround(std::clamp(value + rest * double((under >> shift) & 0xFF), 0.0, 255.0)))
               << shift;
    };
    return channel(red, 16) | channel(green, 8) | channel(blue, 0);
}

// For each window column (or row) of the picture's span: the picture column
// it samples (nearest), or the first of the two it blends and the second's weight.
struct axisSample {
    int32_t first = 0, second = 0;
    double weight = 0; // of `second`
};

std::vector<axisSample> axisSamples(int32_t from, int32_t to, double start, double scale, int32_t extent,
                                    bool blend)
{
    std::vector<axisSample> samples(size_t(std::max(to - from, 0)));
    for (int32_t w = from; w < to; ++w) {
        // The middle of the window pixel is mapped back: at scale 2 from start 0, pixels 0 and 1
        // give 0.25 and 0.75, both in picture pixel 0, and pixel 2 gives 1.25, in picture pixel 1.
        double at = (w + 0.5 - start) / scale;
        axisSample& sample = samples[size_t(w - from)];
        if (!blend) {
            // The clamp matters where the span's end was rounded up: 21 pixels at scale 0.5 span
            // 10.5, drawn as 11 columns, and the last one maps to 21, one past the final index 20.
            sample.first = sample.second = std::clamp(int32_t(std::floor(at)), 0, extent - 1);
            continue;
        }
        // Picture pixels have their centres at halves, so this shift makes a whole number mean a
        // centre. An `at` of 1.25 becomes 0.75: a quarter of pixel 0 and three quarters of pixel
        // 1.
        double centre = at - 0.5;
        int32_t low = int32_t(std::floor(centre));
        sample.weight = centre - low;
        // At the picture's border both indices clamp to the same pixel, so the blend yields the
        // edge colour and reads nothing outside.
        sample.first = std::clamp(low, 0, extent - 1);
        sample.second = std::clamp(low + 1, 0, extent - 1);
    }
    return samples;
}

} // namespace

double viewFittingScale(viewSize picture, viewSize area)
{
    // An empty picture or area has no meaningful fit; 1 is returned before the divisions below
    // could meet a zero.
    if (picture.width <= 0 || picture.height <= 0 || area.width <= 0 || area.height <= 0)
        return 1;
    // Tried from the largest down, so the first that fits wins: 100x50 in 350x400 gives 3. The
    // 64-bit product cannot overflow.
    for (int32_t zoom = viewLargestZoom; zoom >= 1; --zoom)
        if (int64_t(picture.width) * zoom <= area.width && int64_t(picture.height) * zoom <= area.height)
            return zoom;
    // Reached only when the picture is too large at 1, so the smaller ratio is below 1: 800x600 in
    // 400x450 gives 0.5.
    double scale = std::min(double(area.width) / picture.width, double(area.height) / picture.height);
    return std::max(scale, viewSmallestScale);
}

double viewZoomStep(double scale, int direction)
{
    double next;
    // Up: 2.5 goes to 3, 3 to 4, 0.3 to 0.5. Down: 2.5 goes to 2, 1 to 0.5, 0.3 to 0.25. The 1e-9
    // makes a scale just short of a step count as being on it. Any direction not above 0 steps
    // down.
    if (direction > 0)
        next = scale >= 1 ? std::floor(scale + 1e-9) + 1
                          : std::min(1.0, std::exp2(std::floor(std::log2(scale) + 1e-9) + 1));
    else
        next = scale > 1 ? std::ceil(scale - 1e-9) - 1 : std::exp2(std::ceil(std::log2(scale) - 1e-9) - 1);
    return std::clamp(next, viewSmallestScale, double(viewLargestZoom));
}

int32_t viewPercent(double scale) { return int32_t(std::lround(scale * 100)); }

viewPlace viewClamped(viewPlace place, viewSize picture, viewSize window)
{
    place.left = clampedStart(place.left, picture.width * place.scale, window.width);
    place.top = clampedStart(place.top, picture.height * place.scale, window.height);
    return place;
}

viewPlace viewCentred(double scale, viewSize picture, viewSize window)
{
    // Starting from 0, an axis too long for the window shows from its left or top end.
    return viewClamped(viewPlace{scale, 0, 0}, picture, window);
}

viewPlace viewZoomedAbout(viewPlace place, double scale, double x, double y)
{
    // The distance from corner to point grows by the ratio: left 0, x 100 and a doubled scale give
    // left -100. place.scale must not be 0, and the result is not clamped, so it may leave gaps
    // until viewClamped has run.
    const double ratio = scale / place.scale;
    return viewPlace{scale, std::round(x - (x - place.left) * ratio), std::round(y - (y - place.top) * ratio)};
}

const char* viewBackgroundName(viewBackground background)
{
    switch (background) {
    case viewBackground::checkerboard:
        return "checkerboard";
    case viewBackground::black:
        return "black";
    case viewBackground::white:
        return "white";
    case viewBackground::gifColour:
        return "GIF background";
    }
    return "";
}

void viewPaint(const viewPicture& picture, viewPlace place, const viewLook& look, const viewTarget& target)
{
    const int32_t width = target.size.width, height = target.size.height;
    // Filling first means that the early returns below still leave a complete window. Only `width`
    // pixels of each row are written, not the rest of the pitch.
    for (int32_t y = 0; y < height; ++y)
        std::fill_n(target.pixels + size_t(y) * size_t(target.pitch), size_t(std::max(width, 0)), viewSurround);
    if (!picture.pixels || picture.size.width <= 0 || picture.size.height <= 0 || place.scale <= 0)
        return;
    // The picture's span in the window, cut to the window.
    const int32_t left = int32_t(std::lround(place.left)), top = int32_t(std::lround(place.top));
    const int32_t right = int32_t(std::lround(place.left + picture.size.width * place.scale));
    const int32_t bottom = int32_t(std::lround(place.top + picture.size.height * place.scale));
    const int32_t fromX = std::max(left, 0), toX = std::min(right, width);
    const int32_t fromY = std::max(top, 0), toY = std::min(bottom, height);
    if (fromX >= toX || fromY >= toY)
        return;
    const bool blend = look.smooth && !isWholeZoom(place.scale);
    // Sample positions depend on one axis only, so they are worked out once per column and row.
    // Their index 0 is fromX or fromY, not the window's edge.
    const std::vector<axisSample> columns =
        axisSamples(fromX, toX, place.left, place.scale, picture.size.width, blend);
    const std::vector<axisSample> rows =
        axisSamples(fromY, toY, place.top, place.scale, picture.size.height, blend);
    const uint32_t transparent = picture.transparent;
    for (int32_t y = fromY; y < toY; ++y) {
        const axisSample& row = rows[size_t(y - fromY)];
        const uint32_t* upper = picture.pixels + size_t(row.first) * size_t(picture.size.width);
        const uint32_t* lower = picture.pixels + size_t(row.second) * size_t(picture.size.width);
        uint32_t* out = target.pixels + size_t(y) * size_t(target.pitch);
        for (int32_t x = fromX; x < toX; ++x) {
            const axisSample& column = columns[size_t(x - fromX)];
            // The checkerboard is laid from the picture's corner, so it moves with it.
            const uint32_t under = backgroundAt(look, x - left, y - top);
            if (!blend) {
                uint32_t pixel = upper[column.first];
                out[x] = pixel == transparent ? under : pixel;
                continue;
            }
            const uint32_t pixels[4] = {upper[column.first], upper[column.second], lower[column.first],
                                        lower[column.second]};
            // In the order of `pixels`: column weight 0.25 and row weight 0.5 give 0.375, 0.125,
            // 0.375 and 0.125, which sum to 1.
            const double weights[4] = {(1 - column.weight) * (1 - row.weight), column.weight * (1 - row.weight),
                                       (1 - column.weight) * row.weight, column.weight * row.weight};
            out[x] = blendOver(pixels, weights, transparent, under);
        }
    }
}
