#pragma once

#include <string>
#include <string_view>

namespace quillmere {

// `json_text` with every number too large for a double ("1e400") written as
// null. The JSON reader refuses the whole text for one such number; as null,
// it only leaves that one member to its default. Text inside strings is kept
// as it is, and text that is not JSON stays as damaged as it was.
std::string with_overflowing_numbers_as_null(std::string_view json_text);

}  // namespace quillmere
