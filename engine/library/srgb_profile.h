#pragma once

#include <string>

namespace quillmere {

// A compact ICC profile of sRGB (a matrix and parametric curves, under 600
// bytes), the same bytes on every call and in every process, so that tagged
// grids stay byte for byte repeatable.
const std::string& compact_srgb_profile();

}  // namespace quillmere
