#pragma once

namespace quillmere {

// How much of a picture an image covers, in the image's own pixels: its size,
// or less when its last column or row lies partly beyond the picture, as in a
// picture decoded at a reduced scale whose sides are not whole blocks.
struct PixelExtent {
    double width = 0;
    double height = 0;
};

}  // namespace quillmere
