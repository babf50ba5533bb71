// The benchmark set's files, each read with one read (as loadAnimation
// reads), and the long streams made from them.
#include "bench/common/benchFiles.h"

#include <cstdlib>
#include <cstring>

#include "bench/common/longStreams.h"
#include "platform/posix/wholeFile.h"

std::string benchPath(const char* fileName)
{
    // The long animations are written at build time beside the build, not committed.
    if (std::strncmp(fileName, "long/", 5) == 0)
        return std::string(PELLANDOR_BENCH_LONG_DATA) + "/" + fileName;
    return std::string(PELLANDOR_BENCH_DATA) + "/" + fileName;
}

std::vector<uint8_t> readBenchFile(const char* fileName)
{
    if (const char* star = std::strchr(fileName, '*'))
        return repeatedImages(readBenchFile(std::string(fileName, star).c_str()), uint32_t(std::atoi(star + 1)));
    std::vector<uint8_t> bytes;
    const wholeFileOutcome read = readWholeFile(benchPath(fileName), UINT64_MAX, [&](uint64_t size) {
        bytes.resize(size_t(size));
        return bytes.data() ? bytes.data() : reinterpret_cast<uint8_t*>(&bytes);
    });
    if (!read.ok())
        bytes.clear();
    return bytes;
}

uint64_t indexBytesOf(const gifReader& reader)
{
    uint64_t total = 0;
    for (uint32_t i = 0; i < reader.indexBufferLengths.size(); ++i)
        total += reader.indexBufferLengths.at(i);
    return total;
}

int silentBox(HWND, LPCWSTR, LPCWSTR, UINT) { return IDOK; }
