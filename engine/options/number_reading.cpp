/*
 * Reads numbers, seeds and canvas sizes from option text, trimming white space and then handing
 * the rest to std::from_chars, which must use it up to the last character. Unreadable text gives
 * an empty optional, not an exception. The whole-number readers share read_int(), and
 * read_canvas_size() builds on them; the decimal readers check the syntax themselves before
 * converting.
 */
#include "engine/options/number_reading.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/job/option_table.h"
#include "engine/text/unicode.h"

namespace quillmere {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// from_chars takes a leading "-" but not a "+".
std::string_view strip_plus(std::string_view text)
{
    // In "+-5" the plus stays, so that from_chars refuses it; stripped, it would read as -5.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-')
        text.remove_prefix(1);
    return text;
}

// digits, optional fraction, optional exponent; at least one digit before the exponent.
bool is_decimal_syntax(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-')
        ++i;
    std::size_t mantissa_digits = 0;
    while (i < text.size() && is_digit(text[i]))
        ++i, ++mantissa_digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i]))
            ++i, ++mantissa_digits;
    }
    // Digits on either side of the point count, so ".5" and "5." pass while "." and "-" do not.
    if (mantissa_digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        std::size_t exponent_digits = 0;
        while (i < text.size() && is_digit(text[i]))
            ++i, ++exponent_digits;
        if (exponent_digits == 0)
            return false;
    }
    return i == text.size();
}

// A whole number beyond an int's range gives nothing, or with `saturate` the
// nearest int.
std::optional<int> read_int(std::string_view text, bool saturate)
{
    text = strip_plus(trim_unicode_whitespace(text));
    if (text.empty() || (text.front() == '-' && text.size() == 1))
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars goes past all the digits even on overflow, so "3000000000" gets through to the
    // range tests below, while "3000000000x" is refused even when saturating.
    if (end != text.data() + text.size())
        return std::nullopt;
    if (error == std::errc::result_out_of_range && saturate)
        return text.front() == '-' ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    if (error != std::errc())
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<int> read_whole_number(std::string_view text)
{
    return read_int(text, false);
}

std::optional<int> read_whole_number_saturated(std::string_view text)
{
    return read_int(text, true);
}

std::optional<double> read_decimal(std::string_view text)
{
    text = strip_plus(trim_unicode_whitespace(text));
    // from_chars would also take "inf" and "nan"; the syntax check keeps them out.
    if (!is_decimal_syntax(text))
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Tells a well-formed number too big for a double, such as "1e999", from malformed text;
// read_decimal() gives nothing for both.
bool is_decimal_out_of_range(std::string_view text)
{
    text = strip_plus(trim_unicode_whitespace(text));
    double value = 0;
    return is_decimal_syntax(text) &&
           std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc::result_out_of_range;
}

std::optional<std::uint64_t> read_seed(std::string_view text)
{
    text = trim_unicode_whitespace(text);
    std::uint64_t value = 0;
    // The plus is not stripped here, so "+5" is refused like "-5"; the largest seed is 2^64 - 1.
    if (text.empty() || !is_digit(text.front()))
        return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<CanvasSize> read_canvas_size(std::string_view text)
{
    const auto split = text.find_first_of("xX");
    if (split == std::string_view::npos || text.find_first_of("xX", split + 1) != std::string_view::npos)
        return std::nullopt;
    // Each half is trimmed on its own, so "1200 x 800" reads as 1200 by 800; "x800" fails on its
    // empty half.
    const auto width = read_whole_number(text.substr(0, split));
    const auto height = read_whole_number(text.substr(split + 1));
    if (!width || !height)
        return std::nullopt;
    return CanvasSize{*width, *height};
}

CanvasSize initial_canvas_size()
{
    // The table's text for this option must itself be a readable size, since the result is
    // dereferenced directly.
    static const CanvasSize initial = *read_canvas_size(option_row(Option::size).initial);
    return initial;
}

CanvasSize parse_canvas_size(std::string_view text)
{
    return read_canvas_size(text).value_or(initial_canvas_size());
}

}  // namespace quillmere
