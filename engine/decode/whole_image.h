#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/job/output_format.h"
#include "engine/job/pixel_types.h"

namespace quillmere {

// Why the file `file` is not a whole image saved as `format`, `size` large:
// "is not a file", "is empty", "is not a <format> file", "cannot be read:
// …", "is W x H pixels, not …" or "is cut short"; nothing when it is one.
// Reads the file's header and the framing of its end, never its picture:
// enough to tell a grid that was saved from one a crash or a copy cut short.
std::optional<std::string> why_not_whole_image(const std::filesystem::path& file, OutputFormat format,
                                               PixelSize size);

}  // namespace quillmere
