/*
 * Converts between UTF-8 text and paths, through std::u8string on Windows, where plain char text
 * would be read in another encoding, and byte for byte elsewhere.
 */
#include "engine/files/paths.h"

namespace quillmere {

std::filesystem::path path_from_text(std::string_view utf8)
{
#ifdef _WIN32
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
#else
    return std::filesystem::path(std::string(utf8));
#endif
}

std::string path_text(const std::filesystem::path& path)
{
#ifdef _WIN32
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return path.native();
#endif
}

}  // namespace quillmere
