#pragma once

#include <vips/vips8>

namespace quillmere {

// Copies `piece` into `canvas`, in place, with its top-left corner at x, y;
// what falls outside the canvas is left out. `canvas` is an image in memory
// of its own (solid_image()); `piece` has its bands and format and is
// evaluated first on the calling thread when it is not in memory. The
// library's drawing would first copy the piece through its threads.
void paste(vips::VImage& canvas, const vips::VImage& piece, int x, int y);

}  // namespace quillmere
