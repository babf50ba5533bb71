// gifframes render FILE DIR [--zoom Z] [--at X,Y] [--backdrop RRGGBB] [--sheet FILE.png]: loads
// FILE into a displayer whose target is a backdrop surface (white unless
// told) just large enough for the snapshot, and writes every built frame as
// DIR/frame-NNN.png (W*Z by H*Z, 8-bit RGB) and DIR/frames.json, written as an
// outputFolder: frames.json goes in place last and marks a complete output.
// --sheet also writes every frame into one contact sheet (sheetOutput.h);
// on a terminal, standard error shows which frame is being written.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "display/gifDisplayer.h"
#include "display/memorySurface.h"
#include "tools/gifframes/commands.h"
#include "tools/gifframes/displayCommands.h"
#include "tools/gifframes/jsonWriter.h"
#include "tools/gifframes/outputFolder.h"
#include "tools/gifframes/pngWriter.h"
#include "tools/gifframes/progressLine.h"
#include "tools/gifframes/sheetOutput.h"

namespace fs = std::filesystem;

namespace {

const char* const renderUsage = "render FILE DIR [--zoom Z] [--at X,Y] [--backdrop RRGGBB] [--sheet FILE.png]";

// The logical screen size from the file's header, so the backdrop can be
// made before load takes its snapshot; 0 x 0 when the file has none. Read
// with the platform's file calls, so paths mean what they mean to load.
void readScreenSize(const std::string& path, uint32_t& width, uint32_t& height)
{
    width = height = 0;
    HANDLE file = CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    uint8_t header[10];
    DWORD got = 0;
    if (ReadFile(file, header, sizeof header, &got, nullptr) && got == sizeof header) {
        width = uint32_t(header[6]) | uint32_t(header[7]) << 8;
        height = uint32_t(header[8]) | uint32_t(header[9]) << 8;
    }
    CloseHandle(file);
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

// Frame g of `d` as a PNG at `path`.
bool writeFrame(const gifDisplayer& d, int32_t g, const fs::path& path, std::string& problem, sheetRequest& sheet)
{
    // The bitmap exists, so the platform could allocate it: its size fits
    // in memory and in the 32-bit byte count of GetBitmapBits.
    int32_t width = int32_t(d.screenDescriptor.width * int64_t(d.zoom));
    int32_t height = int32_t(d.screenDescriptor.height * int64_t(d.zoom));
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    LONG bytes = LONG(pixels.size() * 4);
    std::string why;
    if (GetBitmapBits(d.frameBitmaps[g], bytes, pixels.data()) != bytes)
        why = "cannot read the frame's pixels";
    else if (writeRgbPng(path.string(), pixels.data(), width, height, width, why)) {
        sheet.add(g, {pixels.data(), size_t(width) * 4, width, height, sheetPixels::xrgbWords}, d.frameDelays[g]);
        return true;
    }
    problem = "cannot write " + path.filename().string() + ": " + why;
    return false;
}

std::string framesDocument(const gifDisplayer& d, int32_t result)
{
    jsonWriter json;
    json.beginObject();
    json.field("frameCount", int64_t(d.frameCount));
    json.field("result", int64_t(result));
    json.key("frames");
    json.beginArray();
    for (int32_t g = 0; g < d.frameCount; ++g) {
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

} // namespace

int runRender(int argc, char** argv)
{
    displayPlacement placement;
    COLORREF backdrop = RGB(255, 255, 255);
    const commandOption backdropOption = {"--backdrop",
                                          [&](const std::string& value) {
                                              uint32_t rgb = 0;
                                              if (value.size() != 6 || !parseWhole(value, rgb, 16))
                                                  return false;
                                              backdrop = RGB(BYTE(rgb >> 16), BYTE(rgb >> 8), BYTE(rgb));
                                              return true;
                                          },
                                          "--backdrop takes RRGGBB"};
    std::vector<std::string> positional;
    sheetRequest sheet;
    if (!sheet.takeOption(argc, argv) ||
        !parseDisplayArguments(argc, argv, placement, backdropOption, positional, SIZE_MAX) ||
        positional.size() != 2)
        return usageError(renderUsage);
    const std::string& file = positional[0];
    outputFolder out(positional[1]);
    if (!out.create())
        return 1;

    // The backdrop is as large as the snapshot load takes: (X + W * Z) by
    // (Y + H * Z), with the zoom as load stores it (1 for anything below).
    uint32_t width, height;
    readScreenSize(file, width, height);
    int64_t zoom = placement.zoom <= 1 ? 1 : placement.zoom;
    backdropSurface target(placement.x + int64_t(width) * zoom, placement.y + int64_t(height) * zoom, backdrop);

    gifDisplayer d(100000);
    int32_t result = d.load(widen(file), target.dc, 1, nullptr, placement.zoom, placement.x, placement.y);

    bool ok = true;
    sheet.begin(d.frameCount, int32_t(width * zoom), int32_t(height * zoom),
                d.frameCount > 0 ? int32_t(*std::max_element(d.frameDelays, d.frameDelays + d.frameCount)) : 0, false);
    progressLine progress("rendering frame", d.frameCount);
    for (int32_t g = 0; ok && g < d.frameCount; ++g) {
        progress.update(g + 1);
        if (d.frameBitmaps[g])
            ok = writeFrame(d, g, out.stage(numberedFileName("frame-", uint32_t(g), ".png")), out.problem, sheet);
    }
    progress.clear();
    ok = ok && sheet.write(out);
    if (ok) {
        std::string document = framesDocument(d, result);
        out.write("frames.json", document.data(), document.size());
    }
    d.releaseResources();
    if (!out.finish("frames.json", "frame-", ".png"))
        return 1;
    return result == 1 ? 0 : 1;
}
