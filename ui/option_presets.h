#pragma once

#include <array>

#include "engine/job/option_table.h"

namespace quillmere {

// The values the window offers in the lists that also take any typed value.

// Portrait sizes first, then a square, a 4:5 post and a landscape.
inline constexpr std::array<OptionChoice, 7> kCanvasSizePresets = {{
    {"600x1200", "600x1200"},
    {"800x1200", "800x1200"},
    {"1000x1500", "1000x1500"},
    {"1080x1920", "1080x1920 (story)"},
    {"1080x1080", "1080x1080 (square)"},
    {"1080x1350", "1080x1350 (4:5)"},
    {"1920x1080", "1920x1080 (landscape)"},
}};

// The whole factors 1 to 10, each with one decimal place.
inline constexpr std::array<OptionChoice, 10> kUpscalePresets = {{
    {"1.0", "1.0"}, {"2.0", "2.0"}, {"3.0", "3.0"}, {"4.0", "4.0"}, {"5.0", "5.0"},
    {"6.0", "6.0"}, {"7.0", "7.0"}, {"8.0", "8.0"}, {"9.0", "9.0"}, {"10.0", "10.0"},
}};

}  // namespace quillmere
