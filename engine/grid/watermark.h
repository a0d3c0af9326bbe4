#pragma once

#include <filesystem>

#include <vips/vips8>

#include "engine/job/job_queue.h"
#include "engine/job/reading_options.h"

namespace quillmere {

// `base_img` covered by the watermark file stretched over all of it and
// blended through its alpha. A file without alpha covers the grid.
// A watermark is used as stored: `reading.upright` is not applied to it.
// A mark of any size streams into its resampling. `cancel` stops the
// reading of the mark as SourceDecoding says. Throws UnreadableImage naming
// a mark that does not decode.
vips::VImage apply_watermark(const vips::VImage& base_img, const std::filesystem::path& watermark_img_path,
                             const ReadingOptions& reading = {}, const CancelFlag* cancel = nullptr);

}  // namespace quillmere
