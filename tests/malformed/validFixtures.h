// The well-formed GIF streams that the malformed-input suite damages: a few
// recipes made with our writer, each showing one shape of stream, and the
// small files the project ships (the demo animations, the foreign encoders'
// fixtures). Also a plain block walker that finds where each image block of
// a well-formed stream ends, so a test knows which images a cut keeps whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct validFixture {
    std::string name;
    std::vector<uint8_t> bytes;
};

// The recipes and every shipped file of at most `maxBytes` bytes that starts
// with "GIF89a", in a fixed order.
std::vector<validFixture> validFixtures(size_t maxBytes);

// The offset just past each image block (descriptor, local table, code size
// and data chain with its terminator), in stream order. For well-formed
// streams only.
std::vector<size_t> imageBlockEnds(const std::vector<uint8_t>& stream);

// The offset just past the logical screen descriptor and global table.
size_t streamBodyStart(const std::vector<uint8_t>& stream);

// The bytes of a file, empty when it cannot be read.
std::vector<uint8_t> readWholeFile(const std::string& path);

// The source tree's root, where data/ and tests/fixtures/ lie.
std::string sourceRoot();
