#pragma once

#include "engine/job/pixel_types.h"

namespace quillmere {

// Checks that a picture decoded `shrink` times smaller than its stored size
// has the size its header declared: exactly at shrink 1, and rounded either
// way at a reduced scale. Everything after decoding (the cell's window, the
// resampling) is planned on the header's size, so a picture of another size
// is refused rather than drawn. Throws std::runtime_error: "the picture is
// W x H pixels but its header says W x H".
void check_decoded_size(PixelSize decoded, PixelSize header, int shrink = 1);

}  // namespace quillmere
