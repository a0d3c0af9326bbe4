#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "engine/job/option_table.h"

namespace quillmere {

// The option table's initial texts as values, read at compile time, so that
// a job record's defaults are the window's initial values by construction.
// The texts are plain digits, "1.0" and "600x1200"; a table edit that breaks
// that form fails the build here.

constexpr int initial_whole_number(std::string_view text)
{
    int value = 0;
    for (const char digit : text) {
        if (digit < '0' || digit > '9')
            throw "an initial whole number is plain digits";
        value = value * 10 + (digit - '0');
    }
    return value;
}

consteval int initial_whole_number(Option option) { return initial_whole_number(option_row(option).initial); }

consteval double initial_decimal(Option option)
{
    const std::string_view text = option_row(option).initial;
    const std::size_t point = text.find('.');
    double value = initial_whole_number(text.substr(0, point));
    if (point != std::string_view::npos) {
        double place = 0.1;
        for (const char digit : text.substr(point + 1)) {
            value += (initial_whole_number(std::string_view(&digit, 1))) * place;
            place /= 10;
        }
    }
    return value;
}

// The width (side 0) or height (side 1) of the initial canvas, "WxH".
consteval int initial_canvas_side(int side)
{
    const std::string_view text = option_row(Option::size).initial;
    const std::size_t times = text.find('x');
    return initial_whole_number(side == 0 ? text.substr(0, times) : text.substr(times + 1));
}

consteval bool initial_flag(Option option) { return option_row(option).initial == "true"; }

// The place of the option's initial text among `choices`.
consteval std::size_t initial_choice(Option option, std::span<const OptionChoice> choices)
{
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (choices[i].value == option_row(option).initial)
            return i;
    }
    throw "an initial choice is one of the choices";
}

}  // namespace quillmere
