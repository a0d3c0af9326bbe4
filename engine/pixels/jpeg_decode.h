#pragma once

#include <filesystem>
#include <optional>

#include <vips/vips8>

namespace quillmere {

// Decodes a JPEG file to 8-bit RGB in memory with libjpeg-turbo's scaled
// inverse DCT, at the smallest scale M/8 (M = 1 ... 8) that still gives at
// least min_width x min_height. The finer steps than 1/2, 1/4 and 1/8 save
// most of the decoding and resampling work when a cell is a little smaller
// than half the photo.
//
// Truncated data and decoder errors throw std::runtime_error with the
// decoder's words; harmless warnings (stray bytes between markers) do not.
// A size above the pixel limit throws before any pixel is decoded.
// Returns nothing for colour spaces it cannot turn into RGB (CMYK, YCCK),
// which the caller decodes another way.
std::optional<vips::VImage> decode_jpeg_scaled(const std::filesystem::path& path, int min_width, int min_height);

}  // namespace quillmere
