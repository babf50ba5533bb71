#include "bench/common/benchFiles.h"

#include <cstring>
#include <fstream>
#include <iterator>

std::string benchPath(const char* fileName)
{
    // The long animations are written at build time beside the build, not committed.
    if (std::strncmp(fileName, "long/", 5) == 0)
        return std::string(PELLANDOR_BENCH_LONG_DATA) + "/" + fileName;
    return std::string(PELLANDOR_BENCH_DATA) + "/" + fileName;
}

std::vector<uint8_t> readBenchFile(const char* fileName)
{
    std::ifstream in(benchPath(fileName), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint64_t indexBytesOf(const gifReader& reader)
{
    uint64_t total = 0;
    for (uint32_t i = 0; i < reader.indexBufferLengths.size(); ++i)
        total += reader.indexBufferLengths.at(i);
    return total;
}

int silentBox(HWND, LPCWSTR, LPCWSTR, UINT) { return IDOK; }
