#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "engine/job/grid_layout.h"

namespace quillmere {

// The options of a job, in the order the settings file lists them: the
// eleven it began with, then those added later.
enum class Option {
    input, output, watermark, requested, per, size, upscale, gap, bg, prefix, startnum,
    record, skip_unreadable, digits, fit, upright, srgb, heif,
    mark_place, mark_size, mark_margin, mark_opacity, mark_on,
    mark_text, text_place, text_size, text_color, text_opacity, text_font, text_outline,
    layout, layout_columns, layout_rows, margin, format, quality, max_kb,
    existing, mark_use,
};

// How an option's text is read when a job starts and written in the settings file.
enum class OptionKind {
    text,          // taken as it is
    whole_number,  // a decimal integer; saved as a JSON integer
    decimal,       // a decimal number; saved as a JSON number with a fraction
    flag,          // on when the text is "true", off for any other; saved as a JSON boolean
    choice,        // one of the row's choices, by value; saved as a JSON string
};

// The text of a flag that is on, and of one that is off.
inline constexpr std::string_view kFlagOn = "true";
inline constexpr std::string_view kFlagOff = "false";

// One of a choice option's fixed values, and the words the window shows for it.
struct OptionChoice {
    std::string_view value;  // the command line's and the settings file's text
    std::string_view words;
};

// The cell fits in the order of CellFit, the first the initial one.
inline constexpr std::array<OptionChoice, 4> kCellFitChoices = {{
    {"stretch", "Stretch"},
    {"fill", "Fill"},
    {"fill-smart", "Fill (smart)"},
    {"fit", "Fit"},
}};

// The places of a mark in the order of MarkPlace, the first the initial one:
// the whole grid, fitted, tiled, then the nine anchors row by row.
inline constexpr std::array<OptionChoice, 12> kMarkPlaceChoices = {{
    {"full", "Whole grid (stretched)"},
    {"fit", "Fit inside"},
    {"tile", "Tiled"},
    {"top-left", "Top left"},
    {"top", "Top"},
    {"top-right", "Top right"},
    {"left", "Left"},
    {"center", "Center"},
    {"right", "Right"},
    {"bottom-left", "Bottom left"},
    {"bottom", "Bottom"},
    {"bottom-right", "Bottom right"},
}};

// A text's places: the nine anchors alone, a part of kMarkPlaceChoices, so a
// choice's place in that array is its MarkPlace.
inline constexpr std::span<const OptionChoice> kTextPlaceChoices = std::span(kMarkPlaceChoices).subspan(3);

// What a mark covers, in the order of MarkOn.
inline constexpr std::array<OptionChoice, 2> kMarkOnChoices = {{
    {"grid", "Whole grid"},
    {"cells", "Every cell"},
}};

// The file formats in the order of OutputFormat, the first the initial one.
inline constexpr std::array<OptionChoice, 4> kFormatChoices = {{
    {"jpeg", "JPEG"},
    {"webp", "WebP"},
    {"avif", "AVIF"},
    {"png", "PNG"},
}};

// What a run does with a grid whose file is there, in the order of ExistingGrids.
inline constexpr std::array<OptionChoice, 2> kExistingChoices = {{
    {"replace", "Replace"},
    {"skip", "Keep"},
}};

// How often a watermark marks a grid, in the order of MarkUse.
inline constexpr std::array<OptionChoice, 2> kMarkUseChoices = {{
    {"once", "Use each watermark once"},
    {"cycle", "Reuse watermarks when they run out"},
}};

// The whole numbers from `least` to `most`; the initial range is every int.
struct NumberRange {
    int least = std::numeric_limits<int>::min();
    int most = std::numeric_limits<int>::max();

    constexpr bool bounded() const { return *this != NumberRange{}; }
    constexpr bool operator==(const NumberRange&) const = default;
};

// How far a change of an option's value moves the preview, from least to most.
enum class PreviewChange {
    nothing,  // nothing shown, though the options may stop or start reading
    pixels,   // the same photos in the same grids, drawn or named otherwise
    plan,     // other photos or other grids: the preview goes back to grid 1
};

// What a change of an option's value reaches in the window.
struct OptionReach {
    bool estimate;          // the capacity estimate counts again
    PreviewChange preview;  // the preview follows
};
inline constexpr OptionReach kReachesNothing = {false, PreviewChange::nothing};
inline constexpr OptionReach kReachesPixels = {false, PreviewChange::pixels};
inline constexpr OptionReach kReachesPlan = {false, PreviewChange::plan};
inline constexpr OptionReach kReachesEstimateAndPlan = {true, PreviewChange::plan};

// Everything the front ends and the settings file know of one option.
struct OptionRow {
    Option option;
    std::string_view key;      // settings member, and the command-line option "--key"
    std::string_view label;    // the window's label without its colon; names the option in messages
    OptionKind kind;
    OptionReach reach;
    std::string_view initial;  // the window's initial text; also the value of a missing settings member
    std::string_view tooltip;  // the window's hover hint; empty for none
    std::string_view placeholder;  // the value in the command line's usage text
    std::string_view description;  // the option in the command line's usage text
    // Whether the command line takes it as "--key", with each "_" as "-";
    // a flag there takes no value.
    bool on_command_line = true;
    std::span<const OptionChoice> choices = {};  // a choice option's values; empty for any other
    NumberRange range = {};   // a whole number's values; a job refuses any other
    NumberRange window = {};  // where the window's box steps, when narrower than `range`

    // The values the window's box for the option takes.
    constexpr NumberRange window_range() const { return window.bounded() ? window : range; }
};

inline constexpr std::array<OptionRow, 39> kOptions = {{
    {Option::input, "input", "Input Folder", OptionKind::text, kReachesEstimateAndPlan, "", "", "DIR",
     "folder whose whole tree is scanned for images"},
    {Option::output, "output", "Output Folder", OptionKind::text, kReachesEstimateAndPlan, "", "", "DIR",
     "output root (needed unless --preview or --estimate)"},
    {Option::watermark, "watermark", "Watermark Folder (optional)", OptionKind::text, kReachesEstimateAndPlan, "",
     "Every grid gets a watermark of its own: each is used once, so a folder gets no more grids than there are "
     "watermarks left for it, unless Watermark use says to reuse them. A subfolder named like a photo folder "
     "serves that folder; the others share the watermarks at the top.",
     "DIR",
     "watermark folder: every grid gets a watermark of its own (see --mark-use)"},
    {Option::requested, "requested", "How many grids to try", OptionKind::whole_number, kReachesPlan, "100",
     "Upper bound; app will cap to what’s possible without reusing images/watermarks.", "N",
     "most grids to make from any one folder", true, {}, {}, {1, 10'000}},
    {Option::per, "per", "Images per grid", OptionKind::whole_number, kReachesEstimateAndPlan, "2",
     "Choose the layout size (2=1×2, 4=2×2, 6=3×2, 8=4×2).", "N", "images per grid: 2, 4, 6 or 8"},
    {Option::size, "size", "Canvas size", OptionKind::text, kReachesPixels, "600x1200",
     "Width x height of each grid in pixels, before the upscale factor.", "WxH", "canvas size in pixels"},
    {Option::upscale, "upscale", "Upscale factor", OptionKind::decimal, kReachesPixels, "1.0",
     "Enlarges each finished grid by this factor (2.0 doubles its width and height).", "F",
     "factor applied to the finished grid"},
    {Option::gap, "gap", "Cell gap (px)", OptionKind::whole_number, kReachesPixels, "0",
     "Space between cells in the grid.", "N", "pixels between cells", true, {}, {}, {0, 40}},
    {Option::bg, "bg", "Background color", OptionKind::text, kReachesPixels, "#000000",
     "Any color like #000000, #ffffff, or 'white'.", "COLOR", "background color: #rgb, #rrggbb or a name"},
    {Option::prefix, "prefix", "Output filename prefix", OptionKind::text, kReachesPixels, "",
     "Named into each file as a slug: Summer Sale → 1-summer-sale.jpg; empty for 1.jpg.", "TEXT",
     "file-name prefix, turned into a slug"},
    {Option::startnum, "startnum", "Start number", OptionKind::whole_number, kReachesPixels, "1",
     "The first number in the filename (e.g., 1 → 1-slug.jpg).", "N", "number of the first saved file", true, {},
     {}, {1, 1'000'000}},
    // The command line names the record's file itself: --record FILE.csv.
    {Option::record, "record", "Save a list of grids (CSV)", OptionKind::flag, kReachesNothing, kFlagOff,
     "Writes grids.csv beside the grids: each grid's file, number, photos and watermark, and the seed that "
     "repeats the run.",
     "", "", false},
    {Option::skip_unreadable, "skip_unreadable", "Skip grids with unreadable photos", OptionKind::flag,
     kReachesNothing, kFlagOff,
     "Leaves out a grid whose photo cannot be read and goes on; the photos are listed at the end.", "",
     "leave out a grid whose photo cannot be read, go on, and exit with 3"},
    {Option::digits, "digits", "Number digits", OptionKind::whole_number, kReachesPixels, "0",
     "Pads the file number with zeros to this many digits (4 → 0001-slug.jpg); 0 for none.", "N",
     "pad file numbers with zeros to N digits", true, {}, {0, 6}},
    {Option::fit, "fit", "Cell fit", OptionKind::choice, kReachesPixels, "stretch",
     "How each photo fills its cell: stretched, cropped to cover it, or shown whole on the background.", "MODE",
     "cell fit: stretch, fill, fill-smart or fit", true, kCellFitChoices},
    {Option::upright, "upright", "Turn photos upright", OptionKind::flag, kReachesPixels, kFlagOff,
     "Turns each photo the way the camera's orientation tag says, so none lies on its side.", "",
     "turn each photo as its orientation tag says"},
    {Option::srgb, "srgb", "Convert to sRGB", OptionKind::flag, kReachesPixels, kFlagOff,
     "Converts photos with a color profile of their own to sRGB, so their colors look as intended.", "",
     "convert photos with an embedded color profile to sRGB"},
    {Option::heif, "heif", "Read HEIC/AVIF", OptionKind::flag, kReachesEstimateAndPlan, kFlagOff,
     "Counts .heic, .heif and .avif files as photos too, as phones save them.", "",
     "count .heic, .heif and .avif files as images too"},
    {Option::mark_place, "mark_place", "Mark placement", OptionKind::choice, kReachesPixels, "full",
     "Where each watermark goes: stretched over the whole grid, fitted inside it, tiled, or at a corner or "
     "side.",
     "PLACE", "where a mark goes: full, fit, tile, or top-left ... bottom-right", true, kMarkPlaceChoices},
    {Option::mark_size, "mark_size", "Mark size (%)", OptionKind::whole_number, kReachesPixels, "25",
     "The watermark's width as a share of what it covers, when placed at an anchor or tiled.", "P",
     "mark width, % of what it covers", true, {}, {1, 100}},
    {Option::mark_margin, "mark_margin", "Mark margin (%)", OptionKind::whole_number, kReachesPixels, "3",
     "Space between the watermark and the edges, as a share of the shorter side.", "P",
     "mark and text margin, % of the shorter side", true, {}, {0, 25}},
    {Option::mark_opacity, "mark_opacity", "Mark opacity (%)", OptionKind::whole_number, kReachesPixels, "100",
     "How strongly the watermark shows; 0 switches it off.", "P", "mark opacity", true, {}, {0, 100}},
    {Option::mark_on, "mark_on", "Mark on", OptionKind::choice, kReachesPixels, "grid",
     "Marks the whole grid once, or every cell, so a cell cut out still carries the mark.", "WHERE",
     "what a mark covers: grid or cells", true, kMarkOnChoices},
    {Option::mark_text, "mark_text", "Text mark", OptionKind::text, kReachesPixels, "",
     "Text drawn on every grid, such as your shop's name; {number}, {folder} and {prefix} are filled in.",
     "TEXT", "text on every grid; {number} {folder} {prefix}, {{ }}"},
    {Option::text_place, "text_place", "Text placement", OptionKind::choice, kReachesPixels, "bottom-right",
     "Where the text goes: a corner, a side or the center.", "PLACE",
     "where the text goes: top-left ... bottom-right", true, kTextPlaceChoices},
    {Option::text_size, "text_size", "Text size (%)", OptionKind::whole_number, kReachesPixels, "4",
     "The text's height as a share of the shorter side of what it covers.", "P",
     "text height, % of the shorter side", true, {}, {1, 100}},
    {Option::text_color, "text_color", "Text color", OptionKind::text, kReachesPixels, "white",
     "Any color like #000000, #ffffff, or 'white'.", "COLOR", "text color: #rgb, #rrggbb or a name"},
    {Option::text_opacity, "text_opacity", "Text opacity (%)", OptionKind::whole_number, kReachesPixels, "80",
     "How strongly the text shows; 0 switches it off.", "P", "text opacity", true, {}, {0, 100}},
    {Option::text_font, "text_font", "Text font", OptionKind::text, kReachesPixels, "Sans Bold",
     "A font name as your system knows it, such as \"Sans Bold\" or \"Serif Italic\".", "NAME",
     "font name, as fontconfig knows it"},
    {Option::text_outline, "text_outline", "Outline the text", OptionKind::flag, kReachesPixels, kFlagOn,
     "A thin outline of the opposite brightness, so the text reads on any photo.", "",
     "outline the text in the opposite brightness"},
    // The command line sets these three at once: --layout CxR.
    {Option::layout, "layout", "Custom layout", OptionKind::flag, kReachesEstimateAndPlan, kFlagOff,
     "Your own columns and rows instead of images per grid, such as 3 × 3 for a profile grid or 1 × 3 for a "
     "story.",
     "", "", false},
    {Option::layout_columns, "layout_columns", "Layout columns", OptionKind::whole_number, kReachesEstimateAndPlan, "3",
     "Cells across, 1 to 8, with Custom layout.", "", "", false, {}, {1, kMaxLayoutSide}},
    {Option::layout_rows, "layout_rows", "Layout rows", OptionKind::whole_number, kReachesEstimateAndPlan, "3",
     "Cells down, 1 to 8, with Custom layout.", "", "", false, {}, {1, kMaxLayoutSide}},
    // The margin's and the file size's most are bounds no real grid comes
    // near; the margin's true bound, cells of at least one pixel, is checked
    // with the canvas (make_grid_spec()).
    {Option::margin, "margin", "Margin (px)", OptionKind::whole_number, kReachesPixels, "0",
     "A border of this many pixels in the background color around the cells.", "N",
     "pixels of background around the cells", true, {}, {0, 1'000'000}, {0, 1000}},
    {Option::format, "format", "Format", OptionKind::choice, kReachesPixels, "jpeg",
     "The grids' file format: JPEG for anywhere, WebP or AVIF for smaller files, PNG for every pixel exact.",
     "FORMAT", "file format: jpeg, webp, avif or png", true, kFormatChoices},
    {Option::quality, "quality", "Quality", OptionKind::whole_number, kReachesNothing, "95",
     "Quality of JPEG, WebP and AVIF files, 1 to 100: lower makes smaller files; PNG is always exact.", "N",
     "quality of jpeg, webp and avif", true, {}, {1, 100}},
    {Option::max_kb, "max_kb", "Max file size (KB)", OptionKind::whole_number, kReachesNothing, "0",
     "Lowers the quality of a grid just enough for its file to fit in this many KB (1 KB = 1000 bytes); 0 for "
     "no limit.",
     "N", "largest file in KB, quality lowered to fit; 0 for none", true, {}, {0, 1'000'000}},
    {Option::existing, "existing", "Keep grids that already exist", OptionKind::choice, kReachesNothing, "replace",
     "Keeps a grid file that is already there instead of making it again, so a run that was cut short "
     "goes on where it ended when started again with the same seed.",
     "MODE", "a grid whose file exists: replace it, or skip it and keep the file", true, kExistingChoices},
    {Option::mark_use, "mark_use", "Watermark use", OptionKind::choice, kReachesEstimateAndPlan, "once",
     "Each watermark on one grid only, so a folder gets no more grids than there are watermarks for it; or "
     "the watermarks used again in turn once every one has marked a grid, so one logo marks every grid.",
     "USE", "once: each watermark marks one grid; cycle: used again in turn when all are used", true,
     kMarkUseChoices},
}};

inline constexpr std::size_t kOptionCount = kOptions.size();

constexpr const OptionRow& option_row(Option option)
{
    return kOptions[static_cast<std::size_t>(option)];
}

// The choice of `row` whose value is `text`, or nullptr.
const OptionChoice* find_choice(const OptionRow& row, std::string_view text);

// The values of `row`'s choices as a message lists them: "a, b, c or d".
std::string choice_values_text(const OptionRow& row);

// The option's name on the command line, without the leading "--".
std::string command_line_name(const OptionRow& row);

// The row of the option the command line calls `name`, or nullptr.
const OptionRow* find_command_line_option(std::string_view name);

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
