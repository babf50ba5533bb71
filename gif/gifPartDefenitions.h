// The in-memory model of one parsed GIF89a stream: the header and logical
// screen descriptor (as read and decoded), the global colour table, one entry
// per image in eleven parallel lists, and the marker bytes the block reader
// recognises. gifReader fills it, the displayer reads it, clearParts empties it.
//
// Ownership: the elements of the eight pointer lists are owned by the model
// and released by clearParts and the destructor, never by readers. Each is a
// separate malloc'd block of exactly its element's size (see gifMemory.h),
// except while partsInArena is set (a standard parse): then the parts are
// carved from partArena and released with it as one; and imageData's, under
// imageDataInSubBlocks, point into the parsed stream and are not the model's.
//
// Pairing after a parse: entry i of every per-image list belongs to counted
// image i. An image block that fails part-way leaves nothing behind in the
// lists (its entries are removed again), so later images keep their places.
// An image whose decoding yields no buffer at all keeps its place too: its
// indexBuffers entry is null and its indexBufferLengths entry 0, a length that
// differs from width x height, so the compositor reports it and never reads
// the buffer. Those are the only null entries of indexBuffers. The graphic
// control lists may hold one entry more than there are images (a control
// that no image followed).
#pragma once

#include <cstdint>

#include "gif/gifCodeData.h"
#include "gif/gifPartArena.h"
#include "platform/containers.h"

// The logical screen descriptor, decoded.
struct gifScreenDescriptor {
    uint16_t width;
    uint16_t height;
    uint16_t globalTableFlag;    // 0 or 1
    uint16_t colorResolution;    // 1 to 8
    uint16_t sortFlag;           // 0 or 1
    uint16_t globalTableEntries; // 2 to 256, whether or not globalTableFlag is 1
    uint16_t backgroundIndex;
};

// A graphic control extension, decoded.
struct gifGraphicControl {
    uint16_t disposalMethod;   // 0 to 7
    uint16_t userInputFlag;    // 0 or 1
    uint16_t transparencyFlag; // 0 or 1
    uint16_t delayTime;        // hundredths of a second
    uint16_t transparentIndex;
};

// An image descriptor, decoded.
struct gifImageDescriptor {
    uint16_t left;
    uint16_t top;
    uint16_t width;
    uint16_t height;
    uint16_t localTableFlag; // 0 or 1
    uint16_t interlaceFlag;  // 0 or 1
    uint16_t sortFlag;       // 0 or 1
    uint16_t localTableSize; // size code; the table has 2^(localTableSize+1) entries; 0 without a table
};

class gifPartDefenitions {
public:
    gifPartDefenitions();
    virtual ~gifPartDefenitions();
    gifPartDefenitions(const gifPartDefenitions&) = delete;
    gifPartDefenitions& operator=(const gifPartDefenitions&) = delete;

    // Releases every element of every list and empties all eleven lists. The
    // header, screen descriptor, global table and last-read copies stay.
    void clearParts();

    // Where the parts of the next parse are kept: from partArena when
    // `inArena`, else each its own block. Only an empty model changes: a
    // model holding parts keeps the way they were made. `expectedBytes`: what
    // the parts can need, the arena's first block.
    void keepPartsFor(bool inArena, size_t expectedBytes);
    // Memory for one part and its release, the way partsInArena says. Null
    // when memory runs out.
    void* allocatePart(size_t size, bool zeroed = false);
    void releasePart(void* part);
    // An image's joined data: a part, or a block of its own under
    // imageDataApart; and its release.
    uint8_t* allocateImageData(size_t size);
    void releaseImageDataBlock(uint8_t* data);
    // Under imageDataApart: image `image`'s data given back, for a caller
    // that will not draw it again (it then decodes as an image with no
    // data). Nothing otherwise.
    void releaseImageData(uint32_t image);
    // The grow step of the lists whose elements are parts.
    void setPartListGrowth(int step);

    uint8_t expectedSignature[6];   // "GIF89a", no terminator
    uint8_t header[6];              // the first six bytes of the stream
    uint8_t rawScreenDescriptor[7]; // as read
    gifScreenDescriptor screenDescriptor;
    uint8_t globalColorTable[768];                     // 256 entries of red, green, blue
    uint8_t lastRawGraphicControl[8];                  // the graphic control block read last, from its 0x21 on
    growableArray<uint8_t*> rawGraphicControls;        // 8 bytes each; null: placeholder
    growableArray<gifGraphicControl*> graphicControls; // null: placeholder, in step with the raw list
    uint8_t lastRawImageDescriptor[10];                // the image descriptor read last, from its 0x2C on
    growableArray<uint8_t*> rawImageDescriptors;       // 10 bytes each
    growableArray<gifImageDescriptor*> imageDescriptors;
    growableArray<uint8_t*> localColorTables; // 768 bytes each (undeclared entries zero); null: no local table
    growableArray<uint8_t*> minimumCodeSizes; // one byte each
    growableArray<uint8_t*> imageData;        // the data sub-blocks' payloads, joined (see imageDataInSubBlocks)
    growableArray<uint32_t> imageDataSizes;   // payload bytes of the matching imageData entry (at least 1)
    growableArray<uint8_t*> indexBuffers;     // one colour index per pixel, as decoded (see above for null)
    growableArray<uint32_t> indexBufferLengths;
    // Per image, what its decoding returned: under classic rules filled by
    // the parse in step with indexBuffers (1 or 0); under standard rules one
    // entry per image, notDecoded until gifReader::decodeImage first decodes it.
    growableArray<int32_t> decodeResults;
    static constexpr int32_t notDecoded = -1;

    // How imageData holds the images of the parse that made the model:
    // false, each one's payloads joined; true (a standard parse of bytes
    // that stay where they are, see gifReader::callerKeepsBytes), where they
    // lie in the stream: each entry points at its image's first length
    // byte, and imageDataSizes still counts the payloads' bytes.
    bool imageDataInSubBlocks = false;
    // Image `image`'s data as the decoder reads it.
    gifCodeData codeDataOf(uint32_t image) const
    {
        return {imageData.at(image), imageDataSizes.at(image), imageDataInSubBlocks};
    }

    bool partsInArena = false;
    gifPartArena partArena;
    // Set before a parse, and kept by it: each image's data in a block of its
    // own, outside the arena, so releaseImageData can give it back early.
    bool imageDataApart = false;

    uint8_t trailer;                 // 0x3B
    uint8_t blockTerminator;         // 0x00
    uint8_t imageSeparator;          // 0x2C
    uint8_t graphicControlMarker[2]; // 0x21 0xF9
    uint8_t commentMarker[2];        // 0x21 0xFE
    uint8_t plainTextMarker[2];      // 0x21 0x01
    uint8_t applicationMarker[2];    // 0x21 0xFF
};
