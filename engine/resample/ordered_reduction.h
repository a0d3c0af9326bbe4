#pragma once

#include <vips/vips8>

#include "engine/job/pixel_types.h"
#include "engine/resample/pixel_extent.h"

namespace quillmere {

// Whether `image` can be read only once, top to bottom (a PNG or WebP
// streaming from its file), and reduce_in_order() takes it: 8-bit, 1, 3 or 4
// bands.
bool reads_in_order(const vips::VImage& image);

// resize_window(image, covered, scaled, window) for an image that
// reads_in_order() and is reduced down (scaled.height below the height it
// covers): the same pixels to the bit, from the same two passes in the same order. The rows are read in
// order, a strip at a time, by whichever thread asks for the result first,
// and each goes through both passes as soon as the rows it needs are in, so
// only the input rows that one output row reads are held, with the result.
// A very wide image reduced to very few rows, whose rows for one output row
// would take more than a few megabytes, is narrowed row by row as it comes
// in instead: then the passes go the other way round, which may move a
// sample by one level.
vips::VImage reduce_in_order(const vips::VImage& image, PixelExtent covered, PixelSize scaled, PixelRect window);

}  // namespace quillmere
