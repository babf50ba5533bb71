// Tiles of a canvas copied out and put back, row by row within each tile.
#include "frames/canvasTiles.h"

#include <algorithm>
#include <new>

namespace {

constexpr size_t tilePixels = size_t(gifTileSide) * gifTileSide;

} // namespace

gifTileGrid::gifTileGrid(uint32_t canvasWidth, uint32_t canvasHeight)
    : width(canvasWidth), height(canvasHeight), columns((canvasWidth + gifTileSide - 1) / gifTileSide),
      rows((canvasHeight + gifTileSide - 1) / gifTileSide)
{
}

gifCanvasRect gifTileGrid::tileRect(uint32_t tile) const
{
    const uint32_t left = tile % columns * gifTileSide, top = tile / columns * gifTileSide;
    return {left, top, std::min(gifTileSide, width - left), std::min(gifTileSide, height - top)};
}

bool gifKeptTiles::reserve(size_t count)
{
    if (count <= room)
        return true;
    try {
        kept.reserve(kept.size() + count);
        slots.reserve(slots.size() + count);
        blocks.push_back(std::make_unique_for_overwrite<uint32_t[]>(count * tilePixels));
    } catch (const std::bad_alloc&) {
        return false;
    }
    blockTiles = room = count;
    held += count * tilePixels * sizeof(uint32_t);
    return true;
}

bool gifKeptTiles::keep(const gifTileGrid& grid, const uint32_t* canvas, uint32_t tile)
{
    // kept and slots have room for the block's tiles: these cannot fail.
    if (!reserve(room > 0 ? 1 : std::max<size_t>(8, kept.size())))
        return false;
    uint32_t* into = blocks.back().get() + (blockTiles - room) * tilePixels;
    --room;
    kept.push_back(tile);
    slots.push_back(into);
    const gifCanvasRect rect = grid.tileRect(tile);
    for (uint32_t y = 0; y < rect.height; ++y)
        std::copy_n(canvas + size_t(rect.top + y) * grid.width + rect.left, rect.width, into + y * gifTileSide);
    return true;
}

void gifKeptTiles::putBack(const gifTileGrid& grid, uint32_t* canvas, std::vector<uint8_t>& done) const
{
    for (size_t k = 0; k < kept.size(); ++k) {
        const uint32_t tile = kept[k];
        if (done[tile])
            continue;
        done[tile] = 1;
        const gifCanvasRect rect = grid.tileRect(tile);
        for (uint32_t y = 0; y < rect.height; ++y)
            std::copy_n(slots[k] + y * gifTileSide, rect.width,
                        canvas + size_t(rect.top + y) * grid.width + rect.left);
    }
}
