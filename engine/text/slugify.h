#pragma once

#include <string>
#include <string_view>

namespace quillmere {

// Turns a typed file-name prefix into the slug used in output names: only
// a-z, 0-9 and single inner "-". May be empty. Steps, in order: trim Unicode
// white space; lower-case; each run of spaces and "_" becomes "-"; every other
// character outside [a-z0-9-] is deleted; runs of "-" collapse; "-" is trimmed
// from both ends. "Café & Crème" gives "caf-crme".
std::string slugify(std::string_view text);

}  // namespace quillmere
