// gifDecodeCount FILE [TIMES]: parses FILE and decodes all its images TIMES
// times (1 unless given) with one reader, as peerBench's decode to indices
// does, and prints the index bytes of one pass. Made to run under callgrind:
// the count per pass is the figure, free of the machine's load.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "gif/gifReader.h"
#include "platform/core/messageBox.h"

namespace {
int silent(HWND, LPCWSTR, LPCWSTR, UINT) { return IDOK; }
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: gifDecodeCount FILE [TIMES]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<uint8_t> stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int times = argc > 2 ? std::atoi(argv[2]) : 1;
    setMessageBoxHandler(&silent);
    gifReader reader(initialDecodeCapacity);
    unsigned long long indexBytes = 0;
    for (int pass = 0; pass < times; ++pass) {
        if (reader.parseStream(stream.data(), uint32_t(stream.size())) != 1) {
            std::fprintf(stderr, "gifDecodeCount: %s did not parse\n", argv[1]);
            return 1;
        }
        indexBytes = 0;
        for (uint32_t i = 0; i < reader.indexBufferLengths.size(); ++i)
            indexBytes += reader.indexBufferLengths.at(i);
        reader.clearParts();
    }
    std::printf("%llu index bytes per pass\n", indexBytes);
    return 0;
}
