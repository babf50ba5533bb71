// A canvas cut into square tiles, and tiles kept with their pixels: the unit
// a reader that seeks keeps canvases in, so that keeping one costs what
// changed since the one before rather than the whole canvas.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "frames/canvasRect.h"

// The side of a tile in pixels: 1 KiB of RGBA, so a pointer or a caret
// that moves keeps a few tiles, and few enough (3600 on 1280 x 720) to mark
// in a table of a byte each.
constexpr uint32_t gifTileSide = 16;

// The tiles of a width x height canvas, row by row from the top left; those
// on the right and bottom edges are cut to the canvas.
struct gifTileGrid {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t columns = 0;
    uint32_t rows = 0;

    gifTileGrid() = default;
    gifTileGrid(uint32_t canvasWidth, uint32_t canvasHeight);
    uint32_t count() const { return columns * rows; }
    gifCanvasRect tileRect(uint32_t tile) const;
    // Calls visit(tile) for every tile `rect` (clipped to the canvas) touches.
    template <class visitor>
    void forEachTileOf(const gifCanvasRect& rect, visitor&& visit) const
    {
        if (rect.width == 0 || rect.height == 0 || rect.left >= width || rect.top >= height)
            return;
        const uint32_t right = (std::min(width, rect.left + rect.width) - 1) / gifTileSide;
        const uint32_t bottom = (std::min(height, rect.top + rect.height) - 1) / gifTileSide;
        for (uint32_t row = rect.top / gifTileSide; row <= bottom; ++row)
            for (uint32_t column = rect.left / gifTileSide; column <= right; ++column)
                visit(row * columns + column);
    }
};

// Tiles of a canvas with their pixels as they were when kept. The pixels lie
// in blocks of the GIF layer's (gif/gifMemory.h: large ones on pages kept
// from load to load) that are never moved nor cleared first: a block as large as all
// kept before it is added when the last is full, so keeping costs the copy
// of the tiles and little else, and holds at most twice what it keeps.
class gifKeptTiles {
public:
    // Room for `count` tiles more in one block. False without the memory.
    bool reserve(size_t count);
    // Tile `tile` of `canvas` kept. False, nothing kept, without the memory.
    bool keep(const gifTileGrid& grid, const uint32_t* canvas, uint32_t tile);
    // Every tile not yet marked in `done` (one entry per tile of the grid)
    // put back on `canvas`, and marked.
    void putBack(const gifTileGrid& grid, uint32_t* canvas, std::vector<uint8_t>& done) const;
    // Which tiles, in the order kept.
    const std::vector<uint32_t>& tiles() const { return kept; }
    // The memory held, in bytes.
    size_t bytes() const { return held; }

private:
    std::vector<uint32_t> kept;
    std::vector<uint32_t*> slots; // each kept tile's pixels: gifTileSide rows of gifTileSide
    struct releaser {
        void operator()(uint32_t* block) const;
    };
    std::vector<std::unique_ptr<uint32_t[], releaser>> blocks; // the GIF layer's, large ones from its arenas
    size_t blockTiles = 0;                                     // the last block's size in tiles
    size_t room = 0;                                           // tiles it has room for still
    size_t held = 0;
};
