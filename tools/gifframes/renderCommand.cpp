// gifframes render FILE DIR|- (the options in commandUsage.h), written as
// an outputFolder: frames.json goes in place last and marks a complete
// output. FILE is read whole and the frame size checked (displayCommands.h)
// before the folder is touched.
//
// Classic: loads FILE into a displayer whose target is a backdrop surface
// (white unless told) just large enough for the snapshot, and writes every
// built frame as DIR/frame-NNN.png (W*Z by H*Z, opaque: 8-bit RGB, or
// indexed when its colours fit in 256).
// Standard: steps through the displayed frames one at a time on one canvas
// and writes each as DIR/frame-NNN.png (W*Z by H*Z, 8-bit RGBA or indexed
// with its alpha, alpha 0 where the canvas is transparent, or flattened
// onto --backdrop when given). --png-rgba keeps every frame in direct colour.
// The images are decoded and the frames encoded on --threads threads
// (pngOutputOptions.h; the images ahead of the canvas, frames/decodeAhead.h) and
// written in order (frameOutputQueue.h); --max-frames N writes the first N.
// DIR "-" writes them to standard output one after another instead, as PAM
// images (framePam.h) or, with --stream-format png, as the PNGs.
// --sheet FILE.png also writes every frame into one contact sheet
// (sheetOutput.h), laid out before the first frame; on a terminal, standard
// error shows which frame is being written.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "display/gifDisplayer.h"
#include "display/memorySurface.h"
#include "frames/decodeAhead.h"
#include "frames/frameSequence.h"
#include "frames/rgbaPixel.h"
#include "platform/fileCalls.h"
#include "tools/gifframes/commandUsage.h"
#include "tools/gifframes/commands.h"
#include "tools/gifframes/displayCommands.h"
#include "tools/gifframes/gifSummary.h"
#include "tools/gifframes/jsonWriter.h"
#include "tools/gifframes/limitOptions.h"
#include "tools/gifframes/outputFolder.h"
#include "tools/gifframes/frameOutputQueue.h"
#include "tools/gifframes/pngOutputOptions.h"
#include "tools/gifframes/progressLine.h"
#include "tools/gifframes/sheetOutput.h"

namespace {

// What bounds a render's output.
struct renderLimits {
    uint64_t maxFrames = UINT64_MAX; // --max-frames: the frames written are the first N
};

// Before the first frame: the contact sheet made, or refused with
// `out.problem` set, so nothing is rendered for a sheet that cannot be.
// (The progress line, on a terminal, tells the number of frames before the
// first is written: "rendering frame 1 of N".)
bool beginFrames(uint32_t frames, int32_t width, int32_t height, uint32_t longestDelayMs, bool withAlpha,
                 outputFolder& out, sheetRequest& sheet)
{
    if (!sheet.begin(int32_t(std::min<uint32_t>(frames, INT32_MAX)), width, height,
                     int32_t(std::min<uint32_t>(longestDelayMs, INT32_MAX)), withAlpha)) {
        out.problem = sheet.problem;
        return false;
    }
    return true;
}

// The progress line of the frames' output, silent under -q.
progressLine framesProgress(int64_t total)
{
    if (quietRun())
        return progressLine(nullptr, "rendering frame", total);
    return progressLine("rendering frame", total);
}

// A memory surface covered with one colour: the window behind the animation.
struct backdropSurface {
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    HGDIOBJ saved = nullptr;

    backdropSurface(int64_t width, int64_t height, COLORREF colour)
    {
        int32_t w = width > 0 && width <= INT32_MAX ? int32_t(width) : 0;
        int32_t h = height > 0 && height <= INT32_MAX ? int32_t(height) : 0;
        createMemorySurface(nullptr, w, h, bitmap, dc, saved);
        HBRUSH brush = CreateSolidBrush(colour);
        RECT all = {0, 0, w, h};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }
    ~backdropSurface() { freeMemorySurface(bitmap, dc, saved); }
};

// Frame g of `d` into a slot of `queue` as the PNG `name`, and into the
// sheet. False once the queue has stopped.
bool queueFrame(const gifDisplayer& d, int32_t g, frameOutputQueue& queue, const std::string& name,
                sheetRequest& sheet)
{
    // The bitmap exists, so the platform could allocate it: its size fits
    // in memory and in the 32-bit byte count of GetBitmapBits.
    int32_t width = int32_t(d.screenDescriptor.width * int64_t(d.zoom));
    int32_t height = int32_t(d.screenDescriptor.height * int64_t(d.zoom));
    frameSlot* slot = queue.take(size_t(width) * size_t(height));
    if (!slot)
        return false;
    slot->name = name;
    slot->frame = {slot->pixels.data(), width, height, size_t(width), framePixelLayout::xrgb};
    LONG bytes = LONG(slot->pixels.size() * 4);
    if (GetBitmapBits(d.frameBitmaps[g], bytes, slot->pixels.data()) != bytes)
        slot->error = "cannot read the frame's pixels"; // reported when the frame is due
    else
        sheet.add(g, {slot->pixels.data(), size_t(width) * 4, width, height, sheetPixels::xrgbWords},
                  d.frameDelays[g]);
    queue.submit(slot);
    return true;
}

std::string framesDocument(const gifDisplayer& d, int32_t frameCount, int32_t result)
{
    jsonWriter json;
    json.beginObject();
    json.field("frameCount", int64_t(frameCount));
    json.field("result", int64_t(result));
    json.key("frames");
    json.beginArray();
    for (int32_t g = 0; g < frameCount; ++g) {
        json.beginObject();
        json.field("index", int64_t(g));
        json.key("built");
        json.boolean(d.frameBitmaps[g] != nullptr);
        json.field("delayMs", int64_t(d.frameDelays[g]));
        json.endObject();
    }
    json.endArray();
    json.endObject();
    return json.finished();
}

// The part `area` of the canvas at the zoom, flattened onto `backdrop`
// when there is one, into the frame `rgba` (sized by the caller).
void zoomedCanvas(const gifStandardCompositor& compositor, int32_t zoom, std::optional<COLORREF> backdrop,
                  const gifCanvasRect& area, std::vector<uint32_t>& rgba)
{
    const size_t width = size_t(compositor.width) * zoom;
    const size_t left = size_t(area.left) * zoom, across = size_t(area.width) * zoom;
    const uint32_t under = backdrop
                               ? rgbaPixel(GetRValue(*backdrop), GetGValue(*backdrop), GetBValue(*backdrop), 255)
                               : transparentPixel;
    for (uint32_t y = area.top; y < area.top + area.height; ++y) {
        const uint32_t* from = compositor.pixels + size_t(y) * compositor.width;
        uint32_t* line = rgba.data() + size_t(y) * zoom * width;
        if (zoom == 1 && !backdrop) {
            // The canvas holds opaque pixels and all-zero transparent ones
            // (frames/rgbaPixel.h): at 1:1 with no backdrop it is the frame.
            std::copy_n(from + area.left, area.width, line + area.left);
            continue;
        }
        for (uint32_t x = area.left; x < area.left + area.width; ++x)
            std::fill_n(line + size_t(x) * zoom, zoom, rgbaOpaque(from[x]) ? from[x] : under);
        for (int32_t copy = 1; copy < zoom; ++copy)
            std::copy_n(line + left, across, line + size_t(copy) * width + left);
    }
}

std::string standardFramesDocument(const gifFrameSequence& sequence, int32_t result)
{
    jsonWriter json;
    json.beginObject();
    json.field("frameCount", int64_t(sequence.frameCount()));
    json.field("result", int64_t(result));
    json.field("plays", int64_t(sequence.plays));
    json.key("frames");
    json.beginArray();
    for (uint32_t k = 0; k < sequence.frameCount(); ++k) {
        const gifDisplayedFrame& frame = sequence.frames[k];
        json.beginObject();
        json.field("index", int64_t(k));
        json.field("delayMs", int64_t(frame.delayMs));
        json.key("images");
        json.beginArray();
        for (uint32_t i = 0; i < frame.imageCount; ++i)
            json.number(int64_t(frame.firstImage + i));
        json.endArray();
        json.endObject();
    }
    json.endArray();
    json.endObject();
    return json.finished();
}

// Rules that read like browsers (standard, gif89a): every displayed frame,
// built one after another on the one canvas, so memory does not grow with
// the number of frames.
int32_t renderStandard(const std::string& file, const std::vector<uint8_t>& stream, gifRules rules, int32_t zoom,
                       std::optional<COLORREF> backdrop, const renderLimits& limits, outputFolder& out,
                       sheetRequest& sheet, const pngOutputOptions& output)
{
    gifReader reader(initialDecodeCapacity);
    reader.rules = rules;
    reader.limits = commandLimits();
    reader.callerKeepsBytes = true; // the stream outlives the reader: its images are read where they lie
    int32_t result = reader.parseStream(stream.data(), uint32_t(stream.size()));
    if (!reader.limitPassed.empty()) {
        // Frames past a limit would be missing: nothing is written.
        reportProblem(file, withLimitOption(reader.limitPassed));
        return 0;
    }
    if (result != 1)
        reportProblem(file, "did not load");
    // The images are decoded ahead of the canvas on the encoding threads' count.
    const std::unique_ptr<gifDecodeAhead> ahead = gifDecodeAheadFor(reader, uint32_t(output.threads));
    gifFrameSequence sequence;
    sequence.open(reader);
    if (sequence.frames.size() > limits.maxFrames) {
        reportWarning(file, "writing the first " + std::to_string(limits.maxFrames) + " of " +
                                std::to_string(sequence.frames.size()) + " frames (--max-frames)");
        sequence.frames.resize(limits.maxFrames);
    }
    const std::string over = gifCanvasLimitProblem(reader, sequence.compositor.canvasPixelLimit);
    if (result == 1 && !over.empty()) {
        // Nothing is written: the folder, once finished, holds no frames.json.
        reportProblem(file, over);
        return 0;
    }
    const int32_t frameWidth = int32_t(sequence.width() * zoom), frameHeight = int32_t(sequence.height() * zoom);
    uint32_t longestDelay = 0;
    for (const gifDisplayedFrame& frame : sequence.frames)
        longestDelay = std::max(longestDelay, frame.delayMs);
    const bool begun = beginFrames(sequence.frameCount(), frameWidth, frameHeight, longestDelay, true, out, sheet);
    progressLine progress = framesProgress(sequence.frameCount());
    frameOutputQueue queue(out, output.settings, output.threads, uint64_t(frameWidth) * uint64_t(frameHeight));
    // What each slot's pixels lack of the canvas: every change since the
    // frame it holds, all of it for a slot not used yet. A screen's frames
    // change a little at a time, so a frame costs its changes, not a copy.
    const gifCanvasRect wholeCanvas = {0, 0, sequence.width(), sequence.height()};
    std::vector<gifCanvasRect> stale(queue.slotCount(), wholeCanvas);
    while (begun && sequence.next()) {
        progress.update(sequence.shownFrame + 1);
        const gifCanvasRect changed = sequence.compositor.takeChanged().area;
        for (gifCanvasRect& area : stale)
            growToInclude(area, changed);
        frameSlot* slot = queue.take(size_t(frameWidth) * size_t(frameHeight));
        if (!slot)
            break;
        zoomedCanvas(sequence.compositor, zoom, backdrop, stale[slot->id], slot->pixels);
        stale[slot->id] = {};
        slot->name = numberedFileName("frame-", uint32_t(sequence.shownFrame), ".png");
        slot->frame = {slot->pixels.data(), frameWidth, frameHeight, size_t(frameWidth), framePixelLayout::rgba};
        sheet.add(sequence.shownFrame,
                  {reinterpret_cast<const uint8_t*>(slot->pixels.data()), size_t(frameWidth) * 4, frameWidth,
                   frameHeight, sheetPixels::rgba},
                  int32_t(sequence.frames[size_t(sequence.shownFrame)].delayMs));
        queue.submit(slot);
    }
    bool ok = queue.finish() && begun;
    progress.clear();
    ok = ok && sheet.write(out);
    // A stream of frames has no marker: its end is the end of the stream.
    if (ok && !out.streaming) {
        std::string document = standardFramesDocument(sequence, result);
        out.write("frames.json", document.data(), document.size());
    }
    return result;
}

// Classic rules: the displayer's frames as the program builds them, over the backdrop.
int32_t renderClassic(const std::string& file, const std::vector<uint8_t>& stream,
                      const displayPlacement& placement, COLORREF backdrop, const renderLimits& limits,
                      outputFolder& out, sheetRequest& sheet, const pngOutputOptions& output)
{
    // The backdrop is as large as the snapshot load takes: (X + W * Z) by
    // (Y + H * Z), which frameSizeFits has checked.
    const screenSize screen = screenSizeOf(stream);
    const uint32_t width = screen.width, height = screen.height;
    const int64_t zoom = placement.zoom;
    backdropSurface target(placement.x + int64_t(width) * zoom, placement.y + int64_t(height) * zoom, backdrop);

    gifDisplayer d(initialDecodeCapacity);
    d.limits = commandLimits();
    d.loadThreads = output.threads;
    int32_t result = d.loadStream(stream.data(), uint32_t(stream.size()), target.dc, 1, nullptr, placement.zoom,
                                  placement.x, placement.y);
    if (!d.limitPassed.empty()) {
        reportProblem(file, withLimitOption(d.limitPassed));
        d.releaseResources();
        return 0;
    }
    // A load that built no frame at all (a screen of no pixels) has nothing to write.
    if (result == 1 && std::none_of(d.frameBitmaps, d.frameBitmaps + d.frameCount, [](HBITMAP b) { return b; })) {
        reportProblem(file, "no frame could be built on a logical screen of " +
                                std::to_string(d.screenDescriptor.width) + " x " +
                                std::to_string(d.screenDescriptor.height) + " pixels");
        d.releaseResources();
        return 0;
    }

    // The handheld builds every frame at load (128 at most); --max-frames
    // bounds what is written.
    int32_t frames = d.frameCount;
    if (uint64_t(frames) > limits.maxFrames) {
        reportWarning(file, "writing the first " + std::to_string(limits.maxFrames) + " of " +
                                std::to_string(frames) + " frames (--max-frames)");
        frames = int32_t(limits.maxFrames);
    }
    const bool begun =
        beginFrames(uint32_t(std::max(frames, 0)), int32_t(width * zoom), int32_t(height * zoom),
                    frames > 0 ? *std::max_element(d.frameDelays, d.frameDelays + frames) : 0, false, out, sheet);
    progressLine progress = framesProgress(frames);
    frameOutputQueue queue(out, output.settings, output.threads, uint64_t(width * zoom) * uint64_t(height * zoom));
    bool going = begun;
    for (int32_t g = 0; going && g < frames; ++g) {
        progress.update(g + 1);
        if (d.frameBitmaps[g])
            going = queueFrame(d, g, queue, numberedFileName("frame-", uint32_t(g), ".png"), sheet);
    }
    bool ok = queue.finish() && begun;
    progress.clear();
    ok = ok && sheet.write(out);
    if (ok && !out.streaming) {
        std::string document = framesDocument(d, frames, result);
        out.write("frames.json", document.data(), document.size());
    }
    d.releaseResources();
    return result;
}

} // namespace

int runRender(int argc, char** argv)
{
    displayPlacement placement;
    std::optional<COLORREF> backdrop;
    sheetRequest sheet;
    commandLine line("render", renderUsage);
    addPlacementOptions(line, placement, true);
    line.option("--backdrop", "a colour as RRGGBB (six hexadecimal digits)", [&](const std::string& value) {
        uint32_t rgb = 0;
        if (value.size() != 6 || !parseWhole(value, rgb, 16))
            return false;
        backdrop = RGB(BYTE(rgb >> 16), BYTE(rgb >> 8), BYTE(rgb));
        return true;
    });
    sheet.addOptions(line);
    renderLimits limits;
    line.option("--max-frames", "a whole number of frames from 1 up", [&](const std::string& value) {
        return parseWholeIn(value, uint64_t(1), UINT64_MAX, limits.maxFrames);
    });
    pngOutputOptions output;
    output.addOptions(line);
    bool streamPng = false;
    line.option("--stream-format", "pam or png (the frames' format when DIR is -)", [&](const std::string& value) {
        streamPng = value == "png";
        return value == "pam" || value == "png";
    });
    declareLimitOptions(line);
    line.positionals({"FILE", "DIR"});
    if (!line.parse(argc, argv))
        return usageStatus;
    const std::vector<std::string>& positional = line.words();
    const std::string& file = positional[0];
    // The file is read and its frames' size checked before the output
    // folder is touched: a bad file or zoom leaves nothing behind.
    std::vector<uint8_t> stream;
    if (!readGifStreamToShow(file, placement.rules, stream))
        return 1;
    const screenSize screen = canvasSizeOf(stream, placement.rules);
    uint64_t framePixels = 0;
    if (std::string problem; !frameSizeFits(screen.width, screen.height, placement, framePixels, problem)) {
        reportProblem(file, problem);
        return 1;
    }
    outputFolder out(positional[1]);
    // DIR "-": the frames one after another on standard output, PAM
    // images unless told (ImageMagick and ffmpeg both read a stream of
    // them), or PNGs (ffmpeg's png_pipe).
    out.standardOutputAllowed = true;
    output.settings.pam = positional[1] == "-" && !streamPng;
    out.owns = [&sheet](const std::string& name) {
        return name == "frames.json" || isNumberedName(name, "frame-", ".png") || sheet.isNamed(name);
    };
    if (!out.create())
        return 1;
    if (std::string problem = sheet.nameProblem(out); !problem.empty()) {
        reportProblem(out.dir.string(), problem);
        return 1;
    }

    const int32_t result =
        gifSwitchesOf(placement.rules).readsLikeBrowsers
            ? renderStandard(file, stream, placement.rules, placement.zoom, backdrop, limits, out, sheet, output)
            : renderClassic(file, stream, placement, backdrop.value_or(RGB(255, 255, 255)), limits, out, sheet,
                            output);
    if (!out.finish("frames.json", "frame-", ".png"))
        return 1;
    return result == 1 ? 0 : 1;
}
