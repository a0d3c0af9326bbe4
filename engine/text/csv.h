#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

// One line of CSV as RFC 4180 writes it: the fields joined with commas and
// the line ended with CR LF. A field holding a comma, a double quote or a
// line break is put in double quotes, each quote inside doubled; any other
// field is written as it is.
std::string csv_line(const std::vector<std::string>& fields);

}  // namespace quillmere
