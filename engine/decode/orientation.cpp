/*
 * Relates a picture as its file stores it to the picture as it is seen, for sizes, rectangles and
 * pixels. Each function passes the tag through valid_orientation() first, so a bad tag behaves as
 * 1. stored_rect() undoes on coordinates what turn_upright() does to pixels, so their cases must
 * change together.
 */
#include "engine/decode/orientation.h"

namespace quillmere {

int valid_orientation(int tag)
{
    return tag >= 1 && tag <= 8 ? tag : 1;
}

PixelSize shown_size(PixelSize stored, int orientation)
{
    return valid_orientation(orientation) >= 5 ? PixelSize{stored.height, stored.width} : stored;
}

PixelRect stored_rect(PixelRect shown, PixelSize stored, int orientation)
{
    const auto [x, y, w, h] = shown;
    const int right = stored.width - x - w;    // mirrored across, for 2 to 4
    const int bottom = stored.height - y - h;  // mirrored down, for 2 to 4
    switch (valid_orientation(orientation)) {
    case 2: return {right, y, w, h};
    case 3: return {right, bottom, w, h};
    case 4: return {x, bottom, w, h};
    // Seen x runs along stored rows from here on.
    case 5: return {y, x, h, w};
    // With 100 x 60 stored, the seen rectangle {5, 10, 20, 30} gives {10, 60 - 5 - 20 = 35, 30,
    // 20}.
    case 6: return {y, stored.height - x - w, h, w};
    case 7: return {stored.width - y - h, stored.height - x - w, h, w};
    case 8: return {stored.width - y - h, x, h, w};
    default: return shown;
    }
}

vips::VImage turn_upright(const vips::VImage& image, int orientation)
{
    switch (valid_orientation(orientation)) {
    case 2: return image.flip(VIPS_DIRECTION_HORIZONTAL);
    case 3: return image.rot180();
    case 4: return image.flip(VIPS_DIRECTION_VERTICAL);
    // Flipping before the turn would mirror along the other diagonal, which is case 7.
    case 5: return image.rot90().flip(VIPS_DIRECTION_HORIZONTAL);
    case 6: return image.rot90();
    case 7: return image.rot270().flip(VIPS_DIRECTION_HORIZONTAL);
    case 8: return image.rot270();
    default: return image;
    }
}

}  // namespace quillmere
