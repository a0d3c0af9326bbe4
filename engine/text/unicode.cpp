/*
 * Trims, lower-cases, cleans and shortens UTF-8 text on top of utf8proc. The public functions walk
 * the text through decode(), which moves forward at least one byte each time, so the loops end
 * even on broken input. They differ in what they do with a byte that decodes to -1:
 * printable_line() replaces it, the others keep it.
 */
#include "engine/text/unicode.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>

namespace quillmere {

namespace {

// Unicode's White_Space property, the full list.
constexpr std::array<char32_t, 25> kWhiteSpace = {
    0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020, 0x0085, 0x00A0, 0x1680,
    0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
    0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000,
};

bool is_white_space(utf8proc_int32_t c)
{
    // The -1 that decode() gives for a broken byte becomes 0xFFFFFFFF here, matches nothing in the
    // list and so counts as text.
    return std::find(kWhiteSpace.begin(), kWhiteSpace.end(), static_cast<char32_t>(c)) != kWhiteSpace.end();
}

// Decodes the character at `pos`; a byte that starts no valid sequence is
// returned as -1 with length 1.
utf8proc_ssize_t decode(std::string_view text, std::size_t pos, utf8proc_int32_t& c)
{
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data() + pos);
    utf8proc_ssize_t length = utf8proc_iterate(bytes, static_cast<utf8proc_ssize_t>(text.size() - pos), &c);
    // The length is never zero or negative for the callers, who add it to their position.
    if (length <= 0) {
        c = -1;
        return 1;
    }
    return length;
}

void append_utf8(std::string& out, utf8proc_int32_t c)
{
    utf8proc_uint8_t buffer[4];
    utf8proc_ssize_t length = utf8proc_encode_char(c, buffer);
    out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

constexpr utf8proc_int32_t kReplacement = 0xFFFD;

// The second range is DEL and the C1 controls; U+00A0, the no-break space, is just past it.
bool is_control(utf8proc_int32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

}  // namespace

std::string_view trim_unicode_whitespace(std::string_view utf8)
{
    std::size_t begin = 0;
    while (begin < utf8.size()) {
        utf8proc_int32_t c;
        utf8proc_ssize_t length = decode(utf8, begin, c);
        if (!is_white_space(c))
            break;
        begin += static_cast<std::size_t>(length);
    }
    std::size_t end = begin;
    // UTF-8 is read forwards here too: `end` moves only past characters that are not white space.
    // For " a b " it stops after "b" and keeps the inner space; for blank text it stays at
    // `begin`, which gives an empty view.
    for (std::size_t pos = begin; pos < utf8.size();) {
        utf8proc_int32_t c;
        pos += static_cast<std::size_t>(decode(utf8, pos, c));
        if (!is_white_space(c))
            end = pos;
    }
    return utf8.substr(begin, end - begin);
}

std::string unicode_lower(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        utf8proc_int32_t c;
        utf8proc_ssize_t length = decode(utf8, pos, c);
        if (c < 0) {
            out.push_back(utf8[pos]);
        } else if (c == 0x0130) {
            // The one character whose default lower-case form is two characters:
            // capital I with dot above becomes "i" and a combining dot above.
            out += "i\xCC\x87";
        } else {
            append_utf8(out, utf8proc_tolower(c));
        }
        pos += static_cast<std::size_t>(length);
    }
    return out;
}

std::string printable_line(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        utf8proc_int32_t c;
        const utf8proc_ssize_t length = decode(text, pos, c);
        if (c < 0 || is_control(c))
            append_utf8(out, kReplacement);
        else
            out.append(text.substr(pos, static_cast<std::size_t>(length)));
        pos += static_cast<std::size_t>(length);
    }
    return out;
}

std::string quoted_part(std::string_view utf8, std::size_t limit)
{
    std::size_t pos = 0;
    for (std::size_t count = 0; pos < utf8.size() && count < limit; ++count) {
        utf8proc_int32_t c;
        pos += static_cast<std::size_t>(decode(utf8, pos, c));
    }
    // With a limit of 3, "abcd" stops at byte 3 of 4 and gives "abc…", while "abc" is used up and
    // returned whole.
    return pos < utf8.size() ? std::string(utf8.substr(0, pos)) + "…" : std::string(utf8);
}

}  // namespace quillmere
