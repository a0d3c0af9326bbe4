/*
 * Finds option rows by their command-line spelling and fills a new OptionTexts with initial texts,
 * relying on a compile-time check that the rows stand in enum order.
 */
#include "engine/options/option_table.h"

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
static_assert(rows_follow_the_enum(), "option_spec() finds a row by its option's number");

}  // namespace

std::string command_line_name(const OptionSpec& spec)
{
    std::string name(spec.key);
    // A key "a_b" is matched and shown as "a-b".
    std::replace(name.begin(), name.end(), '_', '-');
    return name;
}

const OptionSpec* find_command_line_option(std::string_view name)
{
    const auto* found = std::find_if(kOptions.begin(), kOptions.end(), [&](const OptionSpec& spec) {
        return spec.on_command_line && command_line_name(spec) == name;
    });
    // Points into the constant table, so it stays valid and is not freed.
    return found == kOptions.end() ? nullptr : found;
}

OptionTexts::OptionTexts()
{
    for (const OptionSpec& spec : kOptions)
        (*this)[spec.option] = spec.initial;
}

}  // namespace quillmere
