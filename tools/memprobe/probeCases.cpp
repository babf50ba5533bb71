// memprobe's cases and the measuring of one of them. The hostile streams are
// made with our GIF writer; their codes are spelled out so that each code
// names the newest string (the longest one), which is what makes LZW expand
// the most per bit of data.
#include "tools/memprobe/probeCases.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "display/gifDisplayer.h"
#include "gif/gifMemory.h"
#include "platform/software/surfaceAccess.h"
#include "tools/fileOutput/folderWriter.h"
#include "tools/gifgen/hostileStreams.h"
#include "tools/gifwrite/gifWriter.h"
#include "tools/memprobe/countingAllocator.h"

namespace {

// Codes that grow the newest string by one each time (each code is the one
// about to be assigned), for `codeSize`, until `dataBytes` bytes of data are
// used. With `freeze` the table stops at 4096 entries (codes at most 12 bits
// wide) and the newest entry is sent again and again: a deferred clear.
std::vector<uint8_t> bombData(uint16_t codeSize, size_t dataBytes, bool freeze)
{
    const uint32_t roots = codeSize >= 2 && codeSize <= 7 ? 1u << codeSize : 256;
    uint32_t width = codeSize + 1u;
    std::vector<gifCode> codes = {{uint16_t(roots), uint8_t(width)}, {0, uint8_t(width)}};
    uint32_t tableSize = roots + 2;
    uint64_t bits = 2 * width;
    while (bits + width + 16 <= dataBytes * 8) {
        uint32_t code = freeze && tableSize >= 4096 ? 4095 : tableSize;
        codes.push_back({uint16_t(code), uint8_t(width)});
        bits += width;
        if (!(freeze && tableSize >= 4096))
            ++tableSize;
        if (tableSize <= 2048 && (tableSize & (tableSize - 1)) == 0)
            ++width;
        if (tableSize > 65535) // past what a 16-bit code can name
            break;
    }
    codes.push_back({uint16_t(roots + 1), uint8_t(width)});
    return gifPackCodes(codes);
}

gifWriter screen(uint16_t width, uint16_t height)
{
    gifWriter w;
    w.header().screen({.width = width, .height = height, .globalTable = gifGrayPalette(256)});
    return w;
}

// `images` images of width x height, each holding the bomb data of `codeSize`
// and `dataBytes` (see bombData) as its LZW data.
std::vector<uint8_t> bombFile(uint16_t width, uint16_t height, uint8_t codeSize, size_t dataBytes, bool freeze,
                              int images = 1)
{
    gifWriter w = screen(64, 64);
    std::vector<uint8_t> data = bombData(codeSize, dataBytes, freeze);
    for (int i = 0; i < images; ++i) {
        w.imageDescriptor({.width = width, .height = height});
        w.imageData(codeSize, data);
    }
    return w.trailer().bytes;
}

// 128 frames of one pixel each, on a screen of width x height (no graphic
// controls: with them, 128 blocks would hold only 64 images).
std::vector<uint8_t> manyFrames(uint16_t width, uint16_t height)
{
    gifWriter w = screen(width, height);
    for (int i = 0; i < 128; ++i)
        w.image({.left = uint16_t(i), .top = uint16_t(i), .width = 1, .height = 1}, {uint8_t(i)});
    return w.trailer().bytes;
}

int messageCount = 0;
std::string firstMessage;
int countMessage(HWND, LPCWSTR text, LPCWSTR caption, UINT)
{
    if (messageCount++ == 0)
        firstMessage = narrow(caption) + ": " + narrow(text);
    return IDOK;
}

} // namespace

std::vector<probeCase> probeCases(const std::string& root)
{
    std::vector<probeCase> cases;
    // The files at the top of data/bench, which the classic rules read whole;
    // its standard/ folder is not walked.
    for (const char* folder : {"data/bench", "data/Pellandor"}) {
        std::vector<std::filesystem::path> files;
        std::filesystem::path dir = std::filesystem::path(root) / folder;
        if (std::filesystem::is_directory(dir))
            for (const auto& entry : std::filesystem::directory_iterator(dir))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const auto& f : files)
            cases.push_back({f.filename().string(), std::string(folder) + " file", f.string()});
    }
    cases.push_back({"deferred-4k", "4 KB of 12-bit codes, deferred clear, image claims 65535x65535", "",
                     [] { return bombFile(65535, 65535, 8, 4096, true); }});
    cases.push_back({"deferred-64k", "64 KB of 12-bit codes, deferred clear, image claims 65535x65535", "",
                     [] { return bombFile(65535, 65535, 8, 65536, true); }});
    cases.push_back({"wide-4k",
                     "4 KB of codes from size 12 (16-bit codes, table to 65536), image claims 65535x65535", "",
                     [] { return bombFile(65535, 65535, 12, 4096, false); }});
    cases.push_back({"wide-64k", "64 KB of codes from size 12, image claims 65535x65535", "",
                     [] { return bombFile(65535, 65535, 12, 65536, false); }});
    cases.push_back(
        {"wide-64k-2x2", "the same data in a 2x2 image", "", [] { return bombFile(2, 2, 12, 65536, false); }});
    cases.push_back({"screen-65535-128", "65535x65535 screen, 128 one-pixel frames", "",
                     [] { return manyFrames(65535, 65535); }});
    cases.push_back({"screen-8192-128", "8192x8192 screen (256 MiB a surface), 128 frames", "",
                     [] { return manyFrames(8192, 8192); }});
    cases.push_back({"wide-4k-x128", "128 images of the wide 4 KB bomb", "",
                     [] { return bombFile(65535, 65535, 12, 4096, false, 128); }});
    cases.push_back({"wide-64k-x128", "128 images of the wide 64 KB bomb (an 8 MB file)", "",
                     [] { return bombFile(65535, 65535, 12, 65536, false, 128); }});
    for (const hostileStream& s : hostileStreams())
        cases.push_back({std::string("hostile-") + s.name, std::string(s.what) + ", within the default limits", "",
                         s.make, true});
    return cases;
}

probeOutcome runProbeCase(const probeCase& c)
{
    probeOutcome out;
    std::string path = c.path;
    std::filesystem::path privateFolder; // built streams go in a folder of their own, never a shared name
    if (c.make) {
        std::vector<uint8_t> bytes = c.make();
        fileOutcome written = makePrivateFolder("memprobe-", privateFolder);
        if (written.ok()) {
            path = (privateFolder / (c.name + ".gif")).string();
            written = writeWholeFile(path, bytes.data(), bytes.size());
        }
        if (!written.ok()) {
            out.writeProblem = written.message();
            if (!privateFolder.empty())
                std::filesystem::remove_all(privateFolder);
            return out;
        }
    }
    out.fileBytes = std::filesystem::file_size(path);
    setMessageBoxHandler(&countMessage);

    HDC windowDc = CreateCompatibleDC(nullptr);
    HBITMAP windowBitmap = CreateCompatibleBitmap(nullptr, 640, 480);
    HGDIOBJ saved = SelectObject(windowDc, windowBitmap);
    gifDisplayer* displayer = new gifDisplayer(initialDecodeCapacity);
    // The hostile streams load as the entry points load them, within the default limits.
    displayer->limits = c.limited ? gifLimits{} : gifLimits::none();

    // Surfaces and the GIF layer's large blocks lie in the pixel arenas, beside the heap.
    setBytesBeyondHeap([] { return surfaceBytesInUse() + gifLargeBytesInUse(); });
    auto liveNow = [] { return heapBytesLive() + surfaceBytesInUse() + gifLargeBytesInUse(); };
    const uint64_t liveBefore = liveNow();
    resetHeapPeak();
    auto start = std::chrono::steady_clock::now();
    // load's own steps, with a measurement between reading and compositing.
    displayer->targetDc = windowDc;
    out.parseResult = displayer->loadFile(widen(path));
    out.heapPeakParse = heapBytesPeak() - liveBefore;
    out.images = displayer->imageDescriptors.size();
    for (uint32_t i = 0; i < displayer->indexBufferLengths.size(); ++i)
        out.indexBytes += displayer->indexBufferLengths.at(i);
    if (out.parseResult == 1)
        out.buildResult = displayer->buildFramesWithinLimits(1);
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out.heapPeakLoad = heapBytesPeak() - liveBefore;
    for (int32_t g = 0; g < gifFrameSlots; ++g)
        out.framesBuilt += displayer->frameBitmaps[g] != nullptr;
    displayer->releaseResources();
    out.heapAfterRelease = int64_t(liveNow()) - int64_t(liveBefore);
    delete displayer;
    out.heapAfterDelete = int64_t(liveNow()) - int64_t(liveBefore);

    SelectObject(windowDc, saved);
    DeleteObject(windowBitmap);
    DeleteDC(windowDc);
    out.messages = uint32_t(messageCount);
    out.firstMessage = firstMessage;
    if (c.make)
        std::filesystem::remove_all(privateFolder);
    return out;
}
