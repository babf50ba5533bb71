// The viewer's picture: one file animated by a gifDisplayer at zoom 1 into
// a bitmap of the GIF's own size, which the window then scales. The bitmap
// starts filled with a colour that no colour table of the file holds, so
// the pixels the animation leaves transparent can be told apart and shown
// over any background afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/gifDisplayer.h"
#include "tools/gifframes/viewerView.h"

// How the viewer plays the frames' delays: `speed` times as fast, and no
// frame shorter than `minimumDelayMs` (0: as the file says).
struct viewerTiming {
    double speed = 1;
    uint32_t minimumDelayMs = 0;
};

struct viewerFrame {
    int32_t index = 0, count = 0; // index counts from 0
    uint32_t delayMs = 0;         // the frame's delay as the file gives it
};

class viewerPicture {
public:
    viewerPicture() = default;
    ~viewerPicture() { close(); }
    viewerPicture(const viewerPicture&) = delete;
    viewerPicture& operator=(const viewerPicture&) = delete;

    // Loads `stream`, the bytes of `path`, for the window `window` (whose
    // context `reference` the bitmap is made compatible with): "" when it
    // shows, else why not. What was shown before is closed first.
    std::string open(const std::string& path, const std::vector<uint8_t>& stream, gifRules rules,
                     const viewerTiming& timing, HDC reference, HWND window);
    void close();
    bool shown() const { return displayer != nullptr; }
    // The GIF's logical screen (0 x 0 when none is shown).
    viewSize size() const { return pictureSize; }
    // Goes to `frame`: animating on from it with its full delay when
    // `playing`, else drawn and kept.
    void startAt(int32_t frame, bool playing);
    viewerFrame frame() const;
    // What the file's reading found wrong so far.
    size_t warnings() const;
    // The GIF's own background colour (0x00RRGGBB; black without a global table).
    uint32_t gifBackground() const;
    // The picture as it stands, for viewPaint (valid until the next call).
    viewPicture pixels();
    // Plays the delays by `timing` from the next frame on.
    void retime(const viewerTiming& timing);

private:
    gifDisplayer* displayer = nullptr;
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    HGDIOBJ saved = nullptr;
    viewSize pictureSize;
    uint32_t transparent = 0;
    std::vector<uint32_t> copy;
};
