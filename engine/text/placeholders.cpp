/*
 * Expands a text pattern in one pass from left to right, and throws at the first fault it meets.
 */
#include "engine/text/placeholders.h"

namespace quillmere {

std::string fill_placeholders(std::string_view pattern, const PlaceholderValues& values)
{
    std::string text;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // Braces pair from the left: "{{{number}" gives "{" and then the number.
        const bool doubled = i + 1 < pattern.size() && pattern[i + 1] == c;
        if (c == '}') {
            if (!doubled)
                throw std::invalid_argument("a \"}\" alone: write \"}}\" for a brace");
            text += c;
            ++i;
            continue;
        }
        if (c != '{') {
            text += c;
            continue;
        }
        if (doubled) {
            text += c;
            ++i;
            continue;
        }
        // The name runs to the nearest "}", so "{}" has an empty name and is refused as unknown.
        const std::size_t close = pattern.find('}', i);
        if (close == std::string_view::npos)
            throw std::invalid_argument("a \"{\" that is not closed: write \"{{\" for a brace");
        const std::string_view name = pattern.substr(i + 1, close - i - 1);
        if (name == "number")
            text += values.number;
        else if (name == "folder")
            text += values.folder;
        else if (name == "prefix")
            text += values.prefix;
        else
            throw std::invalid_argument("an unknown placeholder {" + std::string(name) +
                                        "}: use {number}, {folder} or {prefix}");
        // The loop's own increment then steps past the closing brace, which would otherwise be
        // read as one standing alone.
        i = close;
    }
    return text;
}

}  // namespace quillmere
