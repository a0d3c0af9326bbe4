/*
 * Checks the option table while compiling, then answers lookups by scanning its rows and their
 * choices. The checks keep the enum's numbers usable as row positions and each choice option's
 * initial value among its choices. A fresh set of option texts is filled from the same rows.
 */
#include "engine/job/option_table.h"

#include <algorithm>

namespace quillmere {

namespace {

constexpr bool rows_follow_the_enum()
{
    for (std::size_t i = 0; i < kOptions.size(); ++i) {
        if (static_cast<std::size_t>(kOptions[i].option) != i)
            return false;
    }
    return true;
}
static_assert(rows_follow_the_enum(), "option_row() finds a row by its option's number");

constexpr bool choices_match_their_kind()
{
    for (const OptionRow& row : kOptions) {
        // Comparing the two flags refuses both mismatches: a choice option without choices, and
        // any other kind that has some.
        if ((row.kind == OptionKind::choice) == row.choices.empty())
            return false;
        if (row.kind == OptionKind::choice &&
            std::none_of(row.choices.begin(), row.choices.end(),
                         [&](const OptionChoice& choice) { return choice.value == row.initial; }))
            return false;
    }
    return true;
}
static_assert(choices_match_their_kind(), "a choice option has choices, its initial value among them");

}  // namespace

const OptionChoice* find_choice(const OptionRow& row, std::string_view text)
{
    const auto found = std::find_if(row.choices.begin(), row.choices.end(),
                                    [&](const OptionChoice& choice) { return choice.value == text; });
    return found == row.choices.end() ? nullptr : &*found;
}

std::string choice_values_text(const OptionRow& row)
{
    std::string text;
    for (std::size_t i = 0; i < row.choices.size(); ++i) {
        // The separator goes before each value but the first: a, b and c give "a, b or c", two
        // values give "a or b".
        if (i > 0)
            text += i + 1 == row.choices.size() ? " or " : ", ";
        text += row.choices[i].value;
    }
    return text;
}

std::string command_line_name(const OptionRow& row)
{
    std::string name(row.key);
    std::replace(name.begin(), name.end(), '_', '-');
    return name;
}

const OptionRow* find_command_line_option(std::string_view name)
{
    const auto* found = std::find_if(kOptions.begin(), kOptions.end(), [&](const OptionRow& row) {
        // The name is compared in its dashed form, so a spelling with underscores finds nothing,
        // nor does a row kept off the command line.
        return row.on_command_line && command_line_name(row) == name;
    });
    return found == kOptions.end() ? nullptr : found;
}

OptionTexts::OptionTexts()
{
    for (const OptionRow& row : kOptions)
        (*this)[row.option] = row.initial;
}

}  // namespace quillmere
