// parse_color on any bytes: a color, or std::invalid_argument; nothing else
// may escape.
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/options/color_reading.h"
#include "fuzz_check.h"

namespace {

std::optional<quillmere::Rgb> color_or_nothing(std::string_view text)
{
    try {
        return quillmere::parse_color(text, "fuzzed");
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    const std::string_view text = fuzz_text(data, size);
    const auto color = color_or_nothing(text);

    // Case does not matter.
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    FUZZ_REQUIRE(color_or_nothing(upper) == color);

    if (color) {
        // The color written as "#rrggbb" reads the same.
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02x%02x%02x", (*color)[0], (*color)[1], (*color)[2]);
        FUZZ_REQUIRE(color_or_nothing(hex) == color);
    }
    return 0;
}
