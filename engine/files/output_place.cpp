/*
 * Follows the links at a path to where they end, then refuses what stands there unless it is a
 * regular file or a free name. writable_place() joins both steps and returns the end of the links,
 * so replacing that file leaves the links as they are.
 */
#include "engine/files/output_place.h"

#include "engine/files/paths.h"

namespace quillmere {

std::filesystem::path file_behind_links(std::filesystem::path path)
{
    constexpr int kMaxLinks = 40;  // a loop of links ends somewhere
    std::error_code error;
    // is_symlink() is false for a missing name, so a broken link ends at the free name it points
    // to.
    for (int links = 0; links < kMaxLinks && std::filesystem::is_symlink(path, error); ++links) {
        const std::filesystem::path target = std::filesystem::read_symlink(path, error);
        if (error)
            break;
        // A relative target counts from the link's own folder: /a/link to b/c.png gives
        // /a/b/c.png.
        path = path.parent_path() / target;  // an absolute target replaces the whole path
    }
    return path;
}

std::optional<std::string> unwritable_kind(const std::filesystem::path& path)
{
    std::error_code error;
    switch (std::filesystem::status(path, error).type()) {
    case std::filesystem::file_type::not_found:
    case std::filesystem::file_type::regular:
    case std::filesystem::file_type::none:  // could not be asked: the write itself says why
        return std::nullopt;
    case std::filesystem::file_type::directory: return "a folder";
    case std::filesystem::file_type::block:
    case std::filesystem::file_type::character: return "a device";
    case std::filesystem::file_type::fifo: return "a FIFO";
    case std::filesystem::file_type::socket: return "a socket";
    default: return "an unknown kind of file";
    }
}

std::filesystem::path writable_place(const std::filesystem::path& path)
{
    std::filesystem::path place = file_behind_links(path);
    if (const std::optional<std::string> kind = unwritable_kind(place))
        throw UnwritablePlace("'" + path_text(path) + "' is " + *kind + ", not a file");
    return place;
}

}  // namespace quillmere
