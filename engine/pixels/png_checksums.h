#pragma once

#include <filesystem>

namespace quillmere {

// Checks that every chunk of a PNG file carries the checksum of its contents,
// and throws std::runtime_error naming the first chunk that does not. The
// image library may stop reading after the last row and skip the checksum
// that follows it, so without this a damaged file could pass one time and
// fail the next. A file cut short is left to the decoder to report.
void check_png_checksums(const std::filesystem::path& path);

}  // namespace quillmere
