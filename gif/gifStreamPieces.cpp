// A standard parse in pieces, for input that comes as it is read: the
// header, screen and global table once, then the walk taken up again where
// it stopped each time more blocks have come, with the state a whole parse
// keeps from block to block (a graphic control waiting for its image, the
// pixels listed, the loop count) kept between the pieces.
#include "gif/gifReader.h"

int32_t gifReader::beginStream(const uint8_t* data, uint32_t length)
{
    // The parts come from the arena, which grows block by block as images come.
    startParse(data, length, 0);
    const int32_t result = parseScreen();
    streamWalked = readPosition;
    streamData = nullptr;
    streamLength = 0;
    readPosition = 0;
    return result;
}

int32_t gifReader::continueStream(const uint8_t* data, uint32_t length, uint32_t walkTo, bool last,
                                  uint32_t& stoppedAt)
{
    streamData = data;
    streamLength = length;
    readPosition = streamWalked;
    for (;;) {
        // Before the last piece, the end of the whole blocks is where the walk waits.
        if (!last && readPosition >= walkTo)
            break;
        const int32_t block = readNextBlock();
        if (block == trailer || block == noBlock || block == overBudget)
            break;
    }
    stoppedAt = streamWalked = readPosition;
    const int32_t result = endStandardWalk();
    streamData = nullptr;
    streamLength = 0;
    readPosition = 0;
    return result;
}
