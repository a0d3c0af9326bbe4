#pragma once

#include <string_view>

#include "engine/job/pixel_types.h"

namespace quillmere {

// Reads a color as a user types it: "#rgb", "#rrggbb" or a CSS color name
// ("white", "DarkSlateGray"), case-insensitive, surrounding white space
// ignored. Throws std::invalid_argument naming the text for anything else.
Rgb parse_color(std::string_view text);

}  // namespace quillmere
