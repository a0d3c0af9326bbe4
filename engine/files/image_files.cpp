#include "engine/files/image_files.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

namespace quillmere {

namespace {

// The common endings first; with_heif takes all of them.
constexpr std::array<std::string_view, 7> kImageEndings = {".png", ".jpg", ".jpeg", ".webp", ".heic", ".heif", ".avif"};
constexpr std::size_t kCommonEndings = 4;

}  // namespace

bool has_image_extension(NativeName name, ImageKinds kinds)
{
    // Only ASCII letters can match these endings: no character outside ASCII
    // lower-cases to one of them, so ASCII folding is the full rule here.
    const auto endings = std::span(kImageEndings).first(kinds == ImageKinds::with_heif ? kImageEndings.size()
                                                                                      : kCommonEndings);
    return std::any_of(endings.begin(), endings.end(), [&](std::string_view ending) {
        if (name.size() < ending.size())
            return false;
        const auto tail = name.end() - static_cast<std::ptrdiff_t>(ending.size());
        return std::equal(ending.begin(), ending.end(), tail, [](char wanted, auto c) {
            return (c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) == wanted;
        });
    });
}

std::vector<std::filesystem::path> get_image_files(const std::filesystem::path& folder, ImageKinds kinds)
{
    std::vector<std::filesystem::path> images;
    const std::error_code error = list_folder(
        folder,
        [&](NativeName name, EntryKind kind) {
            if (kind == EntryKind::image_file)
                images.push_back(folder / name);
        },
        kinds);
    if (error)
        images.clear();
    return images;
}

}  // namespace quillmere
