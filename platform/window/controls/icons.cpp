// Icons on a device context: the decoded icon image of the resources,
// alpha-blended over what the context shows.
#include "platform/window/windowSystem.h"

BOOL DrawIcon(HDC dc, int x, int y, HICON icon)
{
    iconImage image;
    if (!getIconImage(icon, &image) || !image.pixels)
        return FALSE;
    return accessDcPixels(dc, [&](const dcPixels& target) {
        RECT placed{x + target.originX, y + target.originY, x + target.originX + image.width,
                    y + target.originY + image.height};
        for (int32_t i = 0; i < target.clipCount; ++i) {
            RECT r = rectIntersection(placed, target.clips[i]);
            for (LONG py = r.top; py < r.bottom; ++py)
                for (LONG px = r.left; px < r.right; ++px) {
                    uint32_t source =
                        image.pixels[size_t(py - placed.top) * size_t(image.width) + size_t(px - placed.left)];
                    uint32_t alpha = source >> 24;
                    uint32_t& dest = target.surface.pixels[size_t(py) * size_t(target.surface.pitch) + size_t(px)];
                    if (alpha == 255) {
                        dest = source & 0xFFFFFF;
                    } else if (alpha) {
                        uint32_t out = 0;
                        for (int shift = 0; shift < 24; shift += 8) {
                            uint32_t s = (source >> shift) & 0xFF, d = (dest >> shift) & 0xFF;
                            out |= ((s * alpha + d * (255 - alpha) + 127) / 255) << shift;
                        }
                        dest = out;
                    }
                }
        }
    });
}
