#pragma once

#include <filesystem>

#include <vips/vips8>

#include "engine/job/job_queue.h"
#include "engine/job/reading_options.h"
#include "engine/plan/mark_geometry.h"

namespace quillmere {

// `base_img` with the watermark file laid over it as `layout` says and
// blended through its alpha, times the style's opacity: by default stretched
// over all of it at full opacity, so a file without alpha covers the grid.
// Every area of `layout` takes the same copies at the same places within
// it (image_mark_places()); pixels outside them are left as they are.
// Opacity 0 returns `base_img` without reading the file.
// A watermark is used as stored: `reading.upright` is not applied to it.
// A mark of any size streams into its resampling. `cancel` stops the
// reading of the mark as SourceDecoding says. Throws UnreadableImage naming
// a mark that does not decode, and InvalidOptions for places that
// image_mark_places() refuses.
vips::VImage apply_watermark(const vips::VImage& base_img, const std::filesystem::path& watermark_img_path,
                             const ReadingOptions& reading = {}, const CancelFlag* cancel = nullptr,
                             const ImageMarkLayout& layout = {});

}  // namespace quillmere
