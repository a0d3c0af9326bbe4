#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quillmere {

// Paths travel as UTF-8 text in job parameters and messages, and as
// std::filesystem::path inside the engine. On POSIX both are the same bytes,
// so names that are not valid UTF-8 survive the round trip unchanged.
std::filesystem::path path_from_text(std::string_view utf8);
std::string path_text(const std::filesystem::path& path);

}  // namespace quillmere
