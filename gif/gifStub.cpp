// Placeholder definitions until the reader and decoder land.
#include "gif/gifReader.h"

// Lets code that uses the reader and decoder link while doing no work: loading, parsing and
// decoding return 0, their failure value, and decompress leaves its output pointers unwritten.
gifPartDefenitions::gifPartDefenitions() {}
gifPartDefenitions::~gifPartDefenitions() {}
void gifPartDefenitions::clearParts() {}
gifDecompressor::gifDecompressor(uint32_t) {}
gifDecompressor::~gifDecompressor() {}
int32_t gifDecompressor::decompress(const uint8_t*, uint32_t, uint8_t**, uint32_t*, uint16_t) { return 0; }
void gifDecompressor::resetTable() {}
void gifDecompressor::initRoots(uint32_t) {}
int32_t gifDecompressor::readCode(const uint8_t*, uint32_t) { return 1; }
int32_t gifDecompressor::reserveOutput(uint32_t) { return 0; }
wideString gifDecompressor::numberToText(int32_t) { return {}; }
gifReader::gifReader(uint32_t initialCapacity) : gifDecompressor(initialCapacity) {}
gifReader::~gifReader() {}
int32_t gifReader::loadFile(wideString) { return 0; }
int32_t gifReader::parseStream(const uint8_t*, uint32_t) { return 0; }
// noBlock is 0xFFFF, above any marker byte, so it cannot be mistaken for a block that was read.
int32_t gifReader::readNextBlock() { return noBlock; }
