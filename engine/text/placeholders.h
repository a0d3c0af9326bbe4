#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace quillmere {

// What a text mark's placeholders stand for on one grid.
struct PlaceholderValues {
    std::string number;  // {number}: the grid's file number as saved
    std::string folder;  // {folder}: the name of its photo folder
    std::string prefix;  // {prefix}: the prefix as typed
};

// `pattern` with each {number}, {folder} and {prefix} replaced by its value,
// "{{" by "{" and "}}" by "}". Values are inserted as they are, never read
// as placeholders themselves. Throws std::invalid_argument, its what() naming
// the fault, for any other "{...}" (an unknown placeholder), a "{" that is
// not closed or a "}" alone.
std::string fill_placeholders(std::string_view pattern, const PlaceholderValues& values);

}  // namespace quillmere
