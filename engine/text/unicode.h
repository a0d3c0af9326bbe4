#pragma once

#include <string>
#include <string_view>

namespace quillmere {

// Removes, at both ends, every character with Unicode's White_Space property.
std::string_view trim_unicode_whitespace(std::string_view utf8);

// Applies Unicode's default lower-case mapping to each character, whatever the
// locale. Bytes that are not valid UTF-8 pass through unchanged, so names that
// are not UTF-8 (possible on Linux) still compare byte for byte.
std::string unicode_lower(std::string_view utf8);

}  // namespace quillmere
