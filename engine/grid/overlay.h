#pragma once

#include <vector>

#include <vips/vips8>

#include "engine/job/pixel_types.h"

namespace quillmere {

// `base` (RGB, 8 bits) with copies of `layer` (RGBA, 8 bits, its colors
// already weighted by its alpha) laid over it: in each of `areas`, one copy
// at each of `places` (relative to the area, each of the layer's size and
// inside the area). Each pixel a copy covers becomes
// layer + base * (255 - alpha) / 255, rounded; every other pixel is left as
// it is. Only the part of each area the copies span is computed; a single
// copy over the whole of `base` is one blend of the two.
vips::VImage laid_over(const vips::VImage& base, const vips::VImage& layer, const std::vector<PixelRect>& areas,
                       const std::vector<PixelRect>& places);

// `base` with `layer` laid over it once at each of `spots`, each as large as
// the layer, in that order, as laid_over() lays them. The part of a spot
// outside `base` is left out: cells that a negative gap pushes past the
// canvas carry their marks as far as the canvas reaches.
vips::VImage laid_over_at(const vips::VImage& base, const vips::VImage& layer, const std::vector<PixelRect>& spots);

}  // namespace quillmere
