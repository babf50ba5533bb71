// What the API tests share: the foreign fixtures by name, a file's bytes,
// the rule sets to run under, and frames compared with a reason.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "pellandor/animation.h"

// tests/fixtures/foreign.
std::filesystem::path foreignFolder();
// Every GIF there (subfolders too), relative to it, in name order.
std::vector<std::string> foreignGifs();
std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path);
const char* rulesName(pellandor::rules rules);
namespace pellandor {
// Test parameters print as the rule set's name.
void PrintTo(rules rules, std::ostream* out);
} // namespace pellandor
// A test name's characters: letters and digits, '_' for the rest.
std::string testName(const std::string& text);

// Every frame of one play of a reader on `bytes`, stepped in order.
std::vector<pellandor::frame> framesOf(const std::vector<std::uint8_t>& bytes, pellandor::rules rules);

// Empty when the two frame lists are equal, else the first difference.
std::string firstFrameDifference(const std::vector<pellandor::frame>& got,
                                 const std::vector<pellandor::frame>& want);
