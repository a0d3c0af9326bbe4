#pragma once

#include <filesystem>

#include <vips/vips8>

namespace quillmere {

// Encodes `image` as JPEG at quality 95 and puts it at `target`, replacing any
// file there. The bytes go to a temporary file beside the target, which is
// renamed over it only once complete: no reader and no crash ever sees a
// half-written JPEG under the final name, and after a failure no temporary
// file stays behind. Throws std::runtime_error naming `target`.
void save_jpeg(const vips::VImage& image, const std::filesystem::path& target);

// As save_jpeg(), as a lossless PNG.
void save_png(const vips::VImage& image, const std::filesystem::path& target);

}  // namespace quillmere
