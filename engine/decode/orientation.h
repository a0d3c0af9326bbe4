#pragma once

#include <vips/vips8>

#include "engine/job/pixel_types.h"

namespace quillmere {

// The eight orientations of the Exif tag: 1 is upright as stored; 2 to 4
// mirror or turn it half round; 5 to 8 also swap width and height (6: turned
// a quarter clockwise to be seen upright, 8: anticlockwise, 5 and 7: mirrored
// along a diagonal). Anything else counts as 1.
int valid_orientation(int tag);

// The size a stored image of `stored` size is seen at.
PixelSize shown_size(PixelSize stored, int orientation);

// The rectangle of the stored image, of `stored` size, that is seen as `shown`.
PixelRect stored_rect(PixelRect shown, PixelSize stored, int orientation);

// `image`, stored with `orientation`, as it is seen.
vips::VImage turn_upright(const vips::VImage& image, int orientation);

}  // namespace quillmere
