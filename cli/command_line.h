#pragma once

#include <string>
#include <vector>

namespace quillmere {

// The arguments after the program's name, as UTF-8. On Windows main() gets
// them in the ANSI code page, which cannot hold every file name: there they
// are read again from the wide command line.
std::vector<std::string> command_line_arguments(int argc, char** argv);

}  // namespace quillmere
