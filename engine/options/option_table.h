#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace quillmere {

// The eleven options of a job, in the order the settings file lists them.
enum class Option { input, output, watermark, requested, per, size, upscale, gap, bg, prefix, startnum };

// How an option's text is read when a job starts and written in the settings file.
enum class OptionKind {
    text,          // taken as it is
    whole_number,  // a decimal integer; saved as a JSON integer
    decimal,       // a decimal number; saved as a JSON number with a fraction
};

// Everything the front ends and the settings file know of one option.
struct OptionSpec {
    Option option;
    std::string_view key;      // settings member, and the command-line option "--key"
    std::string_view label;    // the window's label without its colon; names the option in messages
    OptionKind kind;
    std::string_view initial;  // the window's initial text; also the value of a missing settings member
    std::string_view tooltip;  // the window's hover hint; empty for none
    std::string_view placeholder;  // the value in the command line's usage text
    std::string_view description;  // the option in the command line's usage text
};

inline constexpr std::array<OptionSpec, 11> kOptions = {{
    {Option::input, "input", "Input Folder", OptionKind::text, "", "", "DIR",
     "folder whose whole tree is scanned for images"},
    {Option::output, "output", "Output Folder", OptionKind::text, "", "", "DIR",
     "output root (needed unless --preview or --estimate)"},
    {Option::watermark, "watermark", "Watermark Folder (optional)", OptionKind::text, "", "", "DIR",
     "watermark folder: every grid gets a watermark of its own"},
    {Option::requested, "requested", "How many grids to try", OptionKind::whole_number, "100",
     "Upper bound; app will cap to what’s possible without reusing images/watermarks.", "N",
     "most grids to make from any one folder"},
    {Option::per, "per", "Images per grid", OptionKind::whole_number, "2",
     "Choose the layout size (2=1×2, 4=2×2, 6=3×2, 8=4×2).", "N", "images per grid: 2, 4, 6 or 8"},
    {Option::size, "size", "Canvas size", OptionKind::text, "600x1200", "", "WxH", "canvas size in pixels"},
    {Option::upscale, "upscale", "Upscale factor", OptionKind::decimal, "1.0", "", "F",
     "factor applied to the finished grid"},
    {Option::gap, "gap", "Cell gap (px)", OptionKind::whole_number, "0", "Space between cells in the grid.", "N",
     "pixels between cells"},
    {Option::bg, "bg", "Background color", OptionKind::text, "#000000",
     "Any color like #000000, #ffffff, or 'white'.", "COLOR", "background color: #rgb, #rrggbb or a name"},
    {Option::prefix, "prefix", "Output filename prefix", OptionKind::text, "", "", "TEXT",
     "file-name prefix, turned into a slug"},
    {Option::startnum, "startnum", "Start number", OptionKind::whole_number, "1",
     "The first number in the filename (e.g., 1 → 1-slug.jpg).", "N", "number of the first saved file"},
}};

inline constexpr std::size_t kOptionCount = kOptions.size();

constexpr const OptionSpec& option_spec(Option option)
{
    return kOptions[static_cast<std::size_t>(option)];
}

// The row of the option named `key`, or nullptr for a name that is no option.
const OptionSpec* find_option(std::string_view key);

// The option values as a front end holds them: the text its control shows,
// or the value its command line gives. A new set holds the initial texts.
class OptionTexts {
public:
    OptionTexts();

    std::string& operator[](Option option) { return texts_[static_cast<std::size_t>(option)]; }
    const std::string& operator[](Option option) const { return texts_[static_cast<std::size_t>(option)]; }

private:
    std::array<std::string, kOptionCount> texts_;
};

}  // namespace quillmere
