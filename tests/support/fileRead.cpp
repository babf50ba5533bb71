// Whole files read back for the tests.
#include "tests/support/fileRead.h"

#include <fstream>
#include <iterator>

// Both readers go through stream buffer iterators, which skip no whitespace, in binary mode, so
// zeros and line ends arrive unchanged.
std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
