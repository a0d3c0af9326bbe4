/*
 * Gives the program its arguments as UTF-8 strings without the program's name, from the wide
 * command line on Windows and straight from argv elsewhere.
 */
#include "cli/command_line.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include <memory>
#endif

namespace quillmere {

#ifdef _WIN32

namespace {

std::string utf8_from_wide(const wchar_t* wide)
{
    // The length -1 makes the size count the ending null: "ab" gives 3, an empty string 1 and a
    // failure 0. The null is written into the string and then dropped.
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
    text.pop_back();
    return text;
}

}  // namespace

std::vector<std::string> command_line_arguments(int, char**)
{
    int count = 0;
    const std::unique_ptr<LPWSTR, decltype(&LocalFree)> wide(CommandLineToArgvW(GetCommandLineW(), &count),
                                                             &LocalFree);
    std::vector<std::string> arguments;
    for (int i = 1; wide && i < count; ++i)
        arguments.push_back(utf8_from_wide(wide.get()[i]));
    return arguments;
}

#else

std::vector<std::string> command_line_arguments(int argc, char** argv)
{
    return std::vector<std::string>(argv + 1, argv + argc);
}

#endif

}  // namespace quillmere
