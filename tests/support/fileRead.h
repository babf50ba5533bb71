// A whole file read back, for tests that look at what a program wrote; empty
// when the file cannot be read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

std::string readText(const std::filesystem::path& path);
std::vector<uint8_t> readBytes(const std::filesystem::path& path);
