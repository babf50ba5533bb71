// gifframes render FILE DIR [--zoom Z] [--at X,Y] [--backdrop RRGGBB]: loads
// FILE into a displayer whose target is a backdrop surface (white unless
// told) just large enough for the snapshot, and writes every built frame as
// DIR/frame-NNN.png (W*Z by H*Z, 8-bit RGB) and DIR/frames.json. frames.json
// goes in place last and marks a complete output: every file is written under
// a temporary name first and renamed once all are written; on a failure
// everything written is removed. Also the placement options of `animate`.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

#include "display/gifDisplayer.h"
#include "display/memorySurface.h"
#include "tools/gifframes/commands.h"
#include "tools/gifframes/displayCommands.h"
#include "tools/gifframes/jsonWriter.h"
#include "tools/gifframes/pngWriter.h"

namespace fs = std::filesystem;

namespace {

const char* const renderUsage = "render FILE DIR [--zoom Z] [--at X,Y] [--backdrop RRGGBB]";

bool parseInt(const std::string& text, int32_t& value)
{
    const char* end = text.data() + text.size();
    auto [stop, failure] = std::from_chars(text.data(), end, value);
    return !text.empty() && failure == std::errc() && stop == end;
}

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

struct pendingFile {
    fs::path temporary;
    fs::path final;
};

std::string frameFileName(int32_t g)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%03d.png", int(g));
    return name;
}

// Frame g of `d` as a PNG at `path`.
bool writeFrame(const gifDisplayer& d, int32_t g, const fs::path& path, std::string& problem)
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
    else if (writeRgbPng(path.string(), pixels.data(), width, height, width, why))
        return true;
    problem = "cannot write " + path.filename().string() + ": " + why;
    return false;
}

bool writeText(const fs::path& path, const std::string& text, std::string& problem)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        problem = "cannot write " + path.filename().string();
        return false;
    }
    return true;
}

std::string framesDocument(const gifDisplayer& d, int32_t result)
{
    jsonWriter json;
    json.beginObject();
    json.key("frameCount");
    json.number(int64_t(d.frameCount));
    json.key("result");
    json.number(int64_t(result));
    json.key("frames");
    json.beginArray();
    for (int32_t g = 0; g < d.frameCount; ++g) {
        json.beginObject();
        json.key("index");
        json.number(int64_t(g));
        json.key("built");
        json.boolean(d.frameBitmaps[g] != nullptr);
        json.key("delayMs");
        json.number(int64_t(d.frameDelays[g]));
        json.endObject();
    }
    json.endArray();
    json.endObject();
    return json.finished();
}

void removeAll(const std::vector<pendingFile>& files)
{
    std::error_code ignored;
    for (const pendingFile& f : files) {
        fs::remove(f.temporary, ignored);
        fs::remove(f.final, ignored);
    }
}

// frame-NNN.png files of an earlier run that this run did not write.
void removeStaleFrames(const fs::path& dir, const std::vector<pendingFile>& written)
{
    static const std::regex pattern("frame-[0-9]{3}\\.png");
    std::error_code error;
    std::vector<fs::path> stale;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
        std::string name = entry.path().filename().string();
        bool ours = false;
        for (const pendingFile& f : written)
            ours = ours || f.final.filename() == name;
        if (!ours && std::regex_match(name, pattern))
            stale.push_back(entry.path());
    }
    for (const fs::path& path : stale)
        fs::remove(path, error);
}

} // namespace

bool parsePlacementOption(int argc, char** argv, int& i, displayPlacement& placement, bool& taken,
                          std::string& problem)
{
    const std::string option = argv[i];
    taken = option == "--zoom" || option == "--at";
    if (!taken)
        return true;
    if (i + 1 >= argc) {
        problem = option + " needs a value";
        return false;
    }
    const std::string value = argv[i + 1];
    i += 2;
    if (option == "--zoom") {
        if (parseInt(value, placement.zoom))
            return true;
        problem = "--zoom takes a whole number";
        return false;
    }
    size_t comma = value.find(',');
    if (comma != std::string::npos && parseInt(value.substr(0, comma), placement.x) &&
        parseInt(value.substr(comma + 1), placement.y))
        return true;
    problem = "--at takes X,Y";
    return false;
}

int runRender(int argc, char** argv)
{
    std::vector<std::string> positional;
    displayPlacement placement;
    COLORREF backdrop = RGB(255, 255, 255);
    for (int i = 1; i < argc;) {
        bool taken = false;
        std::string problem;
        if (!parsePlacementOption(argc, argv, i, placement, taken, problem)) {
            std::fprintf(stderr, "gifframes render: %s\n", problem.c_str());
            return usageError(renderUsage);
        }
        if (taken)
            continue;
        const std::string word = argv[i];
        if (word == "--backdrop") {
            const std::string value = i + 1 < argc ? argv[i + 1] : "";
            uint32_t rgb = 0;
            auto [stop, failure] = std::from_chars(value.data(), value.data() + value.size(), rgb, 16);
            if (value.size() != 6 || failure != std::errc() || stop != value.data() + value.size()) {
                std::fprintf(stderr, "gifframes render: --backdrop takes RRGGBB\n");
                return usageError(renderUsage);
            }
            backdrop = RGB(BYTE(rgb >> 16), BYTE(rgb >> 8), BYTE(rgb));
            i += 2;
        } else if (word.size() > 1 && word[0] == '-') {
            return usageError(renderUsage);
        } else {
            positional.push_back(word);
            ++i;
        }
    }
    if (positional.size() != 2)
        return usageError(renderUsage);
    const std::string& file = positional[0];
    const fs::path dir = positional[1];

    std::error_code error;
    fs::create_directories(dir, error);
    if (error || !fs::is_directory(dir)) {
        reportProblem(dir.string(), "cannot create the output folder: " +
                                        (error ? error.message() : std::string("not a folder")));
        return 1;
    }

    // The backdrop is as large as the snapshot load takes: (X + W * Z) by
    // (Y + H * Z), with the zoom as load stores it (1 for anything below).
    uint32_t width, height;
    readScreenSize(file, width, height);
    int64_t zoom = placement.zoom <= 1 ? 1 : placement.zoom;
    backdropSurface target(placement.x + int64_t(width) * zoom, placement.y + int64_t(height) * zoom, backdrop);

    gifDisplayer d(100000);
    int32_t result = d.load(widen(file), target.dc, 1, nullptr, placement.zoom, placement.x, placement.y);

    std::vector<pendingFile> files;
    std::string problem;
    bool ok = true;
    for (int32_t g = 0; ok && g < d.frameCount; ++g) {
        if (!d.frameBitmaps[g])
            continue;
        std::string name = frameFileName(g);
        files.push_back({dir / (name + ".part"), dir / name});
        ok = writeFrame(d, g, files.back().temporary, problem);
    }
    if (ok) {
        files.push_back({dir / "frames.json.part", dir / "frames.json"});
        ok = writeText(files.back().temporary, framesDocument(d, result), problem);
    }
    d.releaseResources();
    if (ok) {
        fs::remove(dir / "frames.json", error); // until the new one is in place the output is incomplete
        for (const pendingFile& f : files) {
            fs::rename(f.temporary, f.final, error);
            if (error) {
                problem = "cannot rename " + f.temporary.filename().string() + ": " + error.message();
                ok = false;
                break;
            }
        }
    }
    if (!ok) {
        removeAll(files);
        reportProblem(dir.string(), problem);
        return 1;
    }
    removeStaleFrames(dir, files);
    return result == 1 ? 0 : 1;
}
