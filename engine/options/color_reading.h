#pragma once

#include <string_view>

#include "engine/job/pixel_types.h"

namespace quillmere {

// Reads a color as a user types it: "#rgb", "#rrggbb" or a CSS color name
// ("white", "DarkSlateGray"), case-insensitive, surrounding white space
// ignored. Throws std::invalid_argument for anything else: "Unknown <role>
// color "<text>": …", `role` being what the color is of ("background").
Rgb parse_color(std::string_view text, std::string_view role);

}  // namespace quillmere
