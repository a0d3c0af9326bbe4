#pragma once

#include <filesystem>

#include "engine/job/rgb_image.h"

namespace quillmere {

// The pictures the front ends handle outside a job, as plain RgbImage values.

// `image` resampled to exactly width x height with Lanczos3, as the grids are.
// Throws std::runtime_error when the library cannot.
RgbImage scaled_rgb_image(const RgbImage& image, int width, int height);

// A JPEG, PNG or WebP file decoded as the grid sources are (decode.h, alpha
// dropped) and scaled with Lanczos3 to fit inside target_width x
// target_height with its aspect ratio kept; one that already fits keeps its
// size. A much larger file is decoded at a reduced scale, and the picture
// that decode covers is what is scaled, as for a cell. Throws
// std::runtime_error naming the file.
RgbImage decode_rgb_image(const std::filesystem::path& path, int target_width, int target_height);

// `image` as a lossless PNG at `target`, written atomically. Throws
// std::runtime_error naming `target`.
void save_rgb_png(const RgbImage& image, const std::filesystem::path& target);

}  // namespace quillmere
