#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillmere {

// A decimal integer with optional surrounding white space and sign ("-3",
// " +12 "). Nothing when the text is no such number or does not fit an int.
std::optional<int> read_whole_number(std::string_view text);

// As read_whole_number(), except that a whole number too large or too small
// for an int gives the nearest int, INT_MAX or INT_MIN, rather than nothing.
std::optional<int> read_whole_number_saturated(std::string_view text);

// A finite decimal number such as "2", "2.5", ".5" or "1e1", with optional
// surrounding white space and sign. Nothing for any other text, "inf" and
// "nan" included.
std::optional<double> read_decimal(std::string_view text);

// Whether `text` has the form read_decimal() takes but a value beyond what a
// double holds ("1e400", "1e-400"), so that it gives nothing all the same.
bool is_decimal_out_of_range(std::string_view text);

// A seed for the shuffles: decimal digits only, 0 to 2^64 - 1, with optional
// surrounding white space. Nothing for any other text.
std::optional<std::uint64_t> read_seed(std::string_view text);

struct CanvasSize {
    int width = 0;
    int height = 0;
};

// The canvas size the options start with: 600 x 1200.
CanvasSize initial_canvas_size();

// "WxH", case-insensitive, each side a whole number as read_whole_number()
// reads it ("1080X1920", " 800 x 1200 ", "0x0"); nothing for anything else.
std::optional<CanvasSize> read_canvas_size(std::string_view text);

// read_canvas_size(), or the initial size as a whole for a text that does
// not read: a half-valid text never keeps its valid half. Never fails.
CanvasSize parse_canvas_size(std::string_view text);

}  // namespace quillmere
