// Loading and describing a GIF for info and indices. The model does not keep
// what decompress returned for each image, only for the last one (the parse
// result), so decodeResult of image i is found by parsing a stream that holds
// image i alone: the parser then returns exactly that image's result, with
// its own rules (output limits and all), and nothing is computed twice here.
#include "tools/gifframes/gifSummary.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "frames/frameSchedule.h"
#include "frames/readerBridge.h"
#include "platform/core/messageBox.h"
#include "platform/core/wideString.h"
#include "platform/posix/devicePath.h"
#include "tools/gifframes/commands.h"
#include "tools/gifwrite/gifWriter.h"

namespace {

int quietMessageBox(HWND, LPCWSTR, LPCWSTR, UINT)
{
    return IDOK;
}

// The stream "GIF89a", the screen descriptor without its table, image i's
// descriptor without its table, its code size and data, and the trailer.
std::vector<uint8_t> streamOfOneImage(const gifReader& r, uint32_t i)
{
    gifWriter w;
    w.header("GIF89a");
    std::vector<uint8_t> screen(r.rawScreenDescriptor, r.rawScreenDescriptor + 7);
    screen[4] &= 0x7F;
    w.raw(screen);
    std::vector<uint8_t> descriptor(r.rawImageDescriptors.at(i), r.rawImageDescriptors.at(i) + 10);
    descriptor[9] &= 0x7F;
    w.raw(descriptor);
    const uint8_t* data = r.imageData.at(i);
    w.imageData(*r.minimumCodeSizes.at(i), std::vector<uint8_t>(data, data + r.imageDataSizes.at(i)));
    w.trailer();
    return w.bytes;
}

std::vector<std::optional<int32_t>> findDecodeResults(const gifReader& r)
{
    uint32_t images = countedImages(r);
    std::vector<std::optional<int32_t>> results(images);
    // Images were decoded only when the walk succeeded; then every counted
    // image has its place in indexBuffers.
    if (r.indexBuffers.size() < images)
        return results;
    messageBoxHandler previous = setMessageBoxHandler(quietMessageBox);
    for (uint32_t i = 0; i < images; ++i) {
        if (!r.imageData.at(i) || r.imageDataSizes.at(i) == 0)
            continue;
        std::vector<uint8_t> stream = streamOfOneImage(r, i);
        gifReader single(initialDecodeCapacity);
        results[i] = single.parseStream(stream.data(), uint32_t(stream.size()));
    }
    setMessageBoxHandler(previous);
    return results;
}

void writeGraphicControl(jsonWriter& json, const gifGraphicControl* c)
{
    if (!c) {
        json.null();
        return;
    }
    json.beginObject();
    json.field("disposalMethod", int64_t(c->disposalMethod));
    json.field("userInputFlag", int64_t(c->userInputFlag));
    json.field("transparencyFlag", int64_t(c->transparencyFlag));
    json.field("delayTime", int64_t(c->delayTime));
    json.field("transparentIndex", int64_t(c->transparentIndex));
    json.endObject();
}

template <typename T>
void numberOrNull(jsonWriter& json, const std::optional<T>& value)
{
    if (value)
        json.number(int64_t(*value));
    else
        json.null();
}

} // namespace

uint32_t countedImages(const gifReader& r)
{
    uint32_t n = r.imageDescriptors.size();
    n = std::min(n, r.rawImageDescriptors.size());
    n = std::min(n, r.minimumCodeSizes.size());
    n = std::min(n, r.imageData.size());
    n = std::min(n, r.imageDataSizes.size());
    return n;
}

bool checkInputFile(const std::string& path, std::string& where)
{
    where = hostPath(widen(path).c_str());
    std::error_code error;
    std::filesystem::file_status status = std::filesystem::status(where, error);
    if (!std::filesystem::exists(status)) {
        reportProblem(path, "no such file");
        return false;
    }
    if (std::filesystem::is_directory(status)) {
        reportProblem(path, "is a directory, not a GIF file");
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        reportProblem(path, "not a regular file");
        return false;
    }
    errno = 0;
    std::ifstream probe(where, std::ios::binary);
    if (!probe) {
        reportProblem(path, std::string("cannot be read: ") + (errno ? std::strerror(errno) : "open failed"));
        return false;
    }
    return true;
}

bool loadGif(const std::string& path, loadedGif& loaded)
{
    loaded.path = path;
    if (!checkInputFile(path, loaded.hostPath))
        return false;
    std::error_code error;
    loaded.fileSize = std::filesystem::file_size(loaded.hostPath, error);
    loaded.reader = std::make_unique<gifReader>(initialDecodeCapacity);
    loaded.result = loaded.reader->loadFile(widen(path));
    loaded.decodeResults = findDecodeResults(*loaded.reader);
    return true;
}

void writeInfo(jsonWriter& json, const loadedGif& loaded)
{
    const gifReader& r = *loaded.reader;
    const gifScreenDescriptor& s = r.screenDescriptor;
    json.beginObject();
    json.key("version");
    if (loaded.fileSize >= 6)
        json.string(std::string_view(reinterpret_cast<const char*>(r.header), 6));
    else
        json.null();
    json.field("width", int64_t(s.width));
    json.field("height", int64_t(s.height));
    json.field("globalTableFlag", int64_t(s.globalTableFlag));
    json.field("globalTableEntries", int64_t(s.globalTableEntries));
    json.field("backgroundIndex", int64_t(s.backgroundIndex));
    json.field("result", int64_t(loaded.result));
    // Under standard rules: the displayed frames, and per image the one it belongs to.
    const bool standard = loaded.rules == gifRules::standard;
    std::vector<int64_t> frameOfImage;
    if (standard) {
        std::vector<gifDisplayedFrame> frames;
        scheduleFrames(r, readStreamLoop(r).loopExtension, frames);
        json.field("frameCount", int64_t(frames.size()));
        for (size_t k = 0; k < frames.size(); ++k)
            frameOfImage.insert(frameOfImage.end(), frames[k].imageCount, int64_t(k));
    }
    json.key("images");
    json.beginArray();
    uint32_t images = countedImages(r);
    for (uint32_t i = 0; i < images; ++i) {
        const gifImageDescriptor* d = r.imageDescriptors.at(i);
        json.beginObject();
        json.field("left", int64_t(d->left));
        json.field("top", int64_t(d->top));
        json.field("width", int64_t(d->width));
        json.field("height", int64_t(d->height));
        json.field("interlaceFlag", int64_t(d->interlaceFlag));
        json.key("localTableEntries");
        bool hasTable = d->localTableFlag && i < r.localColorTables.size() && r.localColorTables.at(i);
        if (hasTable)
            json.number(int64_t(2) << d->localTableSize);
        else
            json.null();
        json.field("minimumCodeSize", int64_t(*r.minimumCodeSizes.at(i)));
        json.key("graphicControl");
        writeGraphicControl(json, i < r.graphicControls.size() ? r.graphicControls.at(i) : nullptr);
        json.key("decodeResult");
        numberOrNull(json, i < loaded.decodeResults.size() ? loaded.decodeResults[i] : std::nullopt);
        json.key("indexLength");
        numberOrNull(json, i < r.indexBufferLengths.size() ? std::optional<uint32_t>(r.indexBufferLengths.at(i))
                                                           : std::nullopt);
        if (standard && i < frameOfImage.size())
            json.field("frame", frameOfImage[i]);
        json.endObject();
    }
    json.endArray();
    json.endObject();
}

std::string headerProblem(const uint8_t* bytes, uint64_t length)
{
    static const uint8_t signature[6] = {'G', 'I', 'F', '8', '9', 'a'};
    if (length == 0)
        return "empty file";
    if (length < 6 || std::memcmp(bytes, signature, 3) != 0)
        return "not a GIF file";
    if (std::memcmp(bytes, signature, 6) != 0) {
        std::string version;
        for (int i = 0; i < 6; ++i)
            version += bytes[i] >= 0x20 && bytes[i] < 0x7F ? char(bytes[i]) : '?';
        return "not a GIF89a stream (its header is " + version + ")";
    }
    return "";
}

std::string whyNotLoaded(const loadedGif& loaded)
{
    const gifReader& r = *loaded.reader;
    std::string problem = headerProblem(r.header, loaded.fileSize);
    if (!problem.empty())
        return problem;
    if (loaded.fileSize < 13)
        return "cut short inside the logical screen descriptor";
    uint32_t images = countedImages(r);
    if (images == 0)
        return "no image could be read";
    if (r.indexBuffers.size() < images)
        return "the block structure is damaged; nothing was decoded";
    return "the last image did not decode";
}

int loadStatus(const loadedGif& loaded)
{
    if (loaded.result == 1)
        return 0;
    reportProblem(loaded.path, whyNotLoaded(loaded));
    return 1;
}
