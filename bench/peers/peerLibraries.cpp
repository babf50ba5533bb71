// The peers, called only through their public headers as their documentation
// describes. Nothing else in the project includes these headers.
#include "bench/peers/peerLibraries.h"

#include <cstring>

#if PELLANDOR_WITH_GIFLIB
#include <gif_lib.h>
#endif
#if PELLANDOR_WITH_STB
#include <stb_image.h>
#endif

#if PELLANDOR_WITH_GIFLIB
namespace {

// Read cursor over a borrowed stream: it copies no bytes, so the vector must outlive the decode.
// `position` never passes the vector's size, which keeps the subtraction in readFromMemory from
// wrapping.
struct memoryInput {
    const std::vector<uint8_t>* bytes;
    size_t position;
};

int readFromMemory(GifFileType* file, GifByteType* into, int wanted)
{
    memoryInput* input = static_cast<memoryInput*>(file->UserData);
    size_t left = input->bytes->size() - input->position;
    // Near the end the copy is cut to what remains: with 10 bytes, position 8 and 5 wanted, 2 are
    // copied and returned, and the next call returns 0.
    size_t count = size_t(wanted) < left ? size_t(wanted) : left;
    std::memcpy(into, input->bytes->data() + input->position, count);
    input->position += count;
    return int(count);
}

} // namespace
#endif

bool giflibBuiltIn() { return PELLANDOR_WITH_GIFLIB != 0; }

bool stbImageBuiltIn() { return PELLANDOR_WITH_STB != 0; }

bool giflibDecodeToIndices(const std::vector<uint8_t>& stream, uint64_t* indexBytes)
{
#if PELLANDOR_WITH_GIFLIB
    memoryInput input{&stream, 0};
    int error = 0;
    // giflib keeps the address of `input` in UserData and hands it back through the callback, so
    // `input` has to live until the file is closed.
    GifFileType* file = DGifOpen(&input, &readFromMemory, &error);
    if (!file)
        return false;
    bool ok = DGifSlurp(file) == GIF_OK;
    uint64_t total = 0;
    // Sums width times height per image, so two 10 by 10 images give 200; a failed slurp skips the
    // loop and reports 0. This must precede DGifCloseFile, which frees SavedImages.
    for (int i = 0; ok && i < file->ImageCount; ++i)
        total += uint64_t(file->SavedImages[i].ImageDesc.Width) * uint64_t(file->SavedImages[i].ImageDesc.Height);
    DGifCloseFile(file, &error);
    *indexBytes = total;
    return ok;
#else
    (void)stream;
    *indexBytes = 0;
    return false;
#endif
}

bool stbImageDecodeFrames(const std::vector<uint8_t>& stream, int* frames)
{
#if PELLANDOR_WITH_STB
    int* delays = nullptr;
    int width = 0, height = 0, count = 0, channels = 0;
    // The final 4 forces RGBA output whatever the source holds. Pixels and delays come back as
    // separate allocations, each needing its own stbi_image_free.
    stbi_uc* pixels = stbi_load_gif_from_memory(stream.data(), int(stream.size()), &delays, &width, &height,
                                                &count, &channels, 4);
    *frames = pixels ? count : 0;
    if (pixels)
        stbi_image_free(pixels);
    if (delays)
        stbi_image_free(delays);
    return pixels != nullptr;
#else
    (void)stream;
    *frames = 0;
    return false;
#endif
}
