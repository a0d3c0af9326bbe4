/*
 * Turns a list of strings into one CSV record, quoting field by field as the line grows.
 */
#include "engine/text/csv.h"

namespace quillmere {

namespace {

std::string csv_field(std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string quoted = "\"";
    // For example, a"b becomes "a""b".
    for (const char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

}  // namespace

std::string csv_line(const std::vector<std::string>& fields)
{
    std::string line;
    // An empty list gives just the line ending.
    for (std::size_t i = 0; i < fields.size(); ++i)
        line += (i == 0 ? "" : ",") + csv_field(fields[i]);
    return line + "\r\n";
}

}  // namespace quillmere
