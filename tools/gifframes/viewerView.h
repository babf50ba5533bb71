// The viewer's picture in its window: the scale it shows at, where it lies
// (panned, zoomed about a point, kept from leaving gaps), and the window's
// pixels drawn from the picture's over the background chosen for its
// transparent pixels. Plain arithmetic on sizes and pixel buffers, so that
// every rule here is tested without a display.
#pragma once

#include <cstdint>

struct viewSize {
    int32_t width = 0, height = 0;
    bool operator==(const viewSize&) const = default;
};

// The largest zoom the viewer offers.
constexpr int32_t viewLargestZoom = 16;
// The smallest scale it goes down to (a picture larger than the window goes
// to whatever fits it, however small).
constexpr double viewSmallestScale = 1.0 / 64;

// The scale at which `picture` fits `area`: the largest whole zoom (up to
// viewLargestZoom) at which it fits whole, else the fraction at which it
// just does.
double viewFittingScale(viewSize picture, viewSize area);

// One zoom step from `scale` (direction +1 or -1): the next whole zoom above
// or below it; below 1, halves and doubles. Within the smallest scale and
// viewLargestZoom.
double viewZoomStep(double scale, int direction);

// The scale in whole percent, as the status line shows it.
int32_t viewPercent(double scale);

// Where the picture lies: `scale` window pixels per picture pixel, its
// top-left corner at window pixel (left, top).
struct viewPlace {
    double scale = 1;
    double left = 0, top = 0;
};

// `place` kept sensible for a window of `window`: centred on an axis where
// the picture fits, else moved only so far that no gap shows at its edges.
viewPlace viewClamped(viewPlace place, viewSize picture, viewSize window);
// The picture centred in the window at `scale`.
viewPlace viewCentred(double scale, viewSize picture, viewSize window);
// `place` at `scale`, with the picture point under window pixel (x, y)
// still under it.
viewPlace viewZoomedAbout(viewPlace place, double scale, double x, double y);

// What lies under the picture's transparent pixels.
enum class viewBackground : uint8_t { checkerboard, black, white, gifColour };
constexpr int viewBackgroundCount = 4;
const char* viewBackgroundName(viewBackground background);

// Checkerboard squares in window pixels, and their colours.
constexpr int32_t viewCheckerSquare = 8;
constexpr uint32_t viewCheckerLight = 0xCCCCCC;
constexpr uint32_t viewCheckerDark = 0x999999;
// The window around the picture.
constexpr uint32_t viewSurround = 0x303030;

struct viewPicture {
    const uint32_t* pixels = nullptr; // 0x00RRGGBB, rows top-down, tightly packed
    viewSize size;
    uint32_t transparent = 0; // the pixel value that stands for "transparent"
};

struct viewLook {
    viewBackground background = viewBackground::checkerboard;
    uint32_t gifColour = 0; // the GIF's own background colour, 0x00RRGGBB
    // Between whole zooms: blended (bilinear over the picture's opaque
    // pixels) rather than the nearest pixel. Whole zooms are always exact.
    bool smooth = true;
};

struct viewTarget {
    uint32_t* pixels = nullptr; // 0x00RRGGBB
    viewSize size;
    int32_t pitch = 0; // in pixels
};

// Draws the whole window: the picture at `place` over the background (only
// under the picture), the surround elsewhere.
void viewPaint(const viewPicture& picture, viewPlace place, const viewLook& look, const viewTarget& target);
