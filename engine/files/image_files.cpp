#include "engine/files/image_files.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace quillmere {

bool has_image_extension(const std::filesystem::path& name)
{
    // Only ASCII letters can match these endings: no character outside ASCII
    // lower-cases to one of them, so ASCII folding is the full rule here.
    static constexpr std::array<std::string_view, 4> endings = {".png", ".jpg", ".jpeg", ".webp"};
    const auto& native = name.native();
    return std::any_of(endings.begin(), endings.end(), [&](std::string_view ending) {
        if (native.size() < ending.size())
            return false;
        const auto tail = native.end() - static_cast<std::ptrdiff_t>(ending.size());
        return std::equal(ending.begin(), ending.end(), tail, [](char wanted, auto c) {
            return (c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) == wanted;
        });
    });
}

bool is_image_entry(const std::filesystem::directory_entry& entry)
{
    std::error_code error;
    return has_image_extension(entry.path()) && entry.is_regular_file(error);
}

std::vector<std::filesystem::path> get_image_files(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> images;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    for (const std::filesystem::directory_iterator end; !error && it != end; it.increment(error)) {
        if (is_image_entry(*it))
            images.push_back(it->path());
    }
    if (error)
        images.clear();
    return images;
}

}  // namespace quillmere
