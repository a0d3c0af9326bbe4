#pragma once

#include <filesystem>

#include <vips/vips8>

namespace quillmere {

enum class Alpha { drop, keep };

// Decodes a JPEG, PNG or WebP file, recognised by its content, into an 8-bit
// sRGB image in memory: 3 bands with Alpha::drop, 4 with Alpha::keep (opaque
// when the file has no alpha). Grey, palette, 16-bit and CMYK sources are
// converted; orientation tags and embedded profiles are not applied.
//
// JPEG decodes at the smallest reduced scale M/8 and WebP at the smallest of
// 1/2, 1/4 and 1/8 that still leaves Lanczos a reduction of at least 1.75
// down to min_width x min_height: decoding is where most of the time goes
// for camera photos in small cells.
//
// Throws std::runtime_error naming the file, followed by the library's own
// words, for a file that is missing, truncated, corrupt, of another format or
// above kMaxImagePixels.
vips::VImage decode_image(const std::filesystem::path& path, Alpha alpha, int min_width, int min_height);

}  // namespace quillmere
