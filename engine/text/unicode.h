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

// `text` as one line of valid UTF-8: each byte that starts no valid sequence
// (a name that is not UTF-8, possible on Linux) and each control character
// (a line break, a tab) becomes U+FFFD, the replacement character.
std::string printable_line(std::string_view text);

// `utf8` as a message quotes it: its first `limit` characters and "…" when
// it has more.
std::string quoted_part(std::string_view utf8, std::size_t limit = 40);

}  // namespace quillmere
