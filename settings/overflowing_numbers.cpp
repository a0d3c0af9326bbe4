#include "settings/overflowing_numbers.h"

#include <charconv>
#include <cmath>

namespace quillmere {

namespace {

bool starts_number(char c)
{
    return c == '-' || (c >= '0' && c <= '9');
}

bool continues_number(char c)
{
    return starts_number(c) || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// A number that from_chars reads whole but finds beyond a double, on the
// large side: too small a number reads as zero in the JSON reader as well.
bool overflows(std::string_view number)
{
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc::result_out_of_range || end != number.data() + number.size())
        return false;
    const auto exponent = number.find_first_of("eE");
    const std::string_view mantissa = number.substr(0, exponent);
    long long power = 0;
    if (exponent != std::string_view::npos) {
        std::string_view digits = number.substr(exponent + 1);
        if (!digits.empty() && digits.front() == '+')
            digits.remove_prefix(1);
        // An exponent too long for a long long is far beyond either end.
        if (std::from_chars(digits.data(), digits.data() + digits.size(), power).ec != std::errc())
            return !digits.empty() && digits.front() != '-';
    }
    // Where the mantissa's first significant digit stands decides the side.
    const auto point = mantissa.find('.');
    const std::string_view whole = mantissa.substr(0, point);
    const auto first_digit = mantissa.find_first_of("123456789");
    if (first_digit == std::string_view::npos)
        return false;
    const long long place = first_digit < whole.size() ? static_cast<long long>(whole.size() - first_digit)
                                                       : -static_cast<long long>(first_digit - point - 1);
    return place + power > 0;
}

}  // namespace

std::string with_overflowing_numbers_as_null(std::string_view json_text)
{
    std::string result;
    result.reserve(json_text.size());
    bool in_string = false;
    for (std::size_t i = 0; i < json_text.size();) {
        const char c = json_text[i];
        if (in_string) {
            result += c;
            if (c == '\\' && i + 1 < json_text.size())
                result += json_text[++i];
            else if (c == '"')
                in_string = false;
            ++i;
        } else if (c == '"') {
            in_string = true;
            result += c;
            ++i;
        } else if (starts_number(c)) {
            std::size_t end = i;
            while (end < json_text.size() && continues_number(json_text[end]))
                ++end;
            const std::string_view number = json_text.substr(i, end - i);
            result += overflows(number) ? std::string_view("null") : number;
            i = end;
        } else {
            result += c;
            ++i;
        }
    }
    return result;
}

}  // namespace quillmere
