// Tiles of a canvas copied out and put back, row by row within each tile.
#include "frames/canvasTiles.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "gif/gifMemory.h"

namespace {

constexpr size_t tilePixels = size_t(gifTileSide) * gifTileSide;

// A tile's rows, `width` pixels each, from rows `fromStride` apart to rows
// `toStride` apart; a whole tile's rows at a size known here, which the
// compiler copies without a call per row.
void copyRows(const uint32_t* from, size_t fromStride, uint32_t* to, size_t toStride, uint32_t width,
              uint32_t height)
{
    for (uint32_t y = 0; y < height; ++y, from += fromStride, to += toStride)
        if (width == gifTileSide)
            std::memcpy(to, from, gifTileSide * sizeof(uint32_t));
        else
            std::copy_n(from, width, to);
}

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

void gifKeptTiles::releaser::operator()(uint32_t* block) const { gifRelease(block); }

bool gifKeptTiles::reserve(size_t count)
{
    if (count <= room)
        return true;
    try {
        kept.reserve(kept.size() + count);
        slots.reserve(slots.size() + count);
        blocks.emplace_back();
    } catch (const std::bad_alloc&) {
        return false;
    }
    blocks.back().reset(static_cast<uint32_t*>(gifAllocate(count * tilePixels * sizeof(uint32_t))));
    if (!blocks.back()) {
        blocks.pop_back();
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
    copyRows(canvas + size_t(rect.top) * grid.width + rect.left, grid.width, into, gifTileSide, rect.width,
             rect.height);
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
        copyRows(slots[k], gifTileSide, canvas + size_t(rect.top) * grid.width + rect.left, grid.width, rect.width,
                 rect.height);
    }
}
