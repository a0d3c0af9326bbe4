#include "engine/text/slugify.h"

#include "engine/text/unicode.h"

namespace quillmere {

std::string slugify(std::string_view text)
{
    const std::string lowered = unicode_lower(trim_unicode_whitespace(text));

    // Spaces and "_" become "-"; other characters outside [a-z0-9-] are deleted;
    // runs of "-" collapse. Deleting before collapsing is what makes the "-"
    // on both sides of a deleted word merge into one.
    std::string slug;
    for (char c : lowered) {
        if (c == ' ' || c == '_')
            c = '-';
        const bool kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
        if (!kept || (c == '-' && !slug.empty() && slug.back() == '-'))
            continue;
        slug.push_back(c);
    }
    const auto first = slug.find_first_not_of('-');
    if (first == std::string::npos)
        return {};
    const auto last = slug.find_last_not_of('-');
    return slug.substr(first, last - first + 1);
}

}  // namespace quillmere
