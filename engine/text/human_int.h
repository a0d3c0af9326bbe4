#pragma once

#include <cstdint>
#include <string>

namespace quillmere {

// Decimal digits with "," between groups of three, whatever the locale:
// 1234567 gives "1,234,567". A negative number keeps its sign in front.
std::string human_int(std::int64_t value);

}  // namespace quillmere
