#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/files/image_kinds.h"

namespace quillmere {

// How many grids the folders allow, from the disk as it is now; nothing when
// the estimate cannot be given ("–"): an input text that names no folder, or
// images per grid without a layout (layout_for(); a 0 counts as 2, text
// that is no number as none).
//
// Every folder's capacity is its image count divided by per. Without an
// existing watermark folder the answer is the sum. With one, a folder whose
// key names a watermark subfolder counts up to that subfolder's size (each
// such folder against the whole subfolder), and the remaining folders share
// the top-level watermarks. Images and watermarks are the files named as one
// of `kinds`. It never plans or reserves, and reads no other option, so it
// is never below what a run with those kinds would plan.
//
// Throws std::filesystem::filesystem_error when the watermark folder exists
// but cannot be listed.
std::optional<std::int64_t> estimate_capacity(std::string_view input_text, std::string_view watermark_text,
                                              std::string_view per_text, ImageKinds kinds = ImageKinds::common);

// "Max grids available: 1,234", or "Max grids available: –" for nothing.
std::string estimate_label(std::optional<std::int64_t> estimate);

}  // namespace quillmere
