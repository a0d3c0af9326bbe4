#pragma once

#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>

#include "engine/files/image_kinds.h"

namespace quillmere {

// An entry name as the system spells it (bytes on Linux, UTF-16 on Windows).
using NativeName = std::basic_string_view<std::filesystem::path::value_type>;

// What a listed entry is, as far as the image rules care.
enum class EntryKind {
    image_file,   // an image name of the listing's kinds, and a regular file or a link to one
    folder,       // a folder itself
    folder_link,  // a link to a folder
    other,        // anything else, a broken link included
};

using EntryVisitor = std::function<void(NativeName name, EntryKind kind)>;

// Lists `folder` once and calls `visit` with each entry's name and kind, in
// listing order ("." and ".." left out); a file is an image file when its name
// is one of `kinds`. Only links cost a status query: the
// listing itself tells files and folders apart. Returns the error when the
// folder cannot be listed, wholly or part-way; entries already visited are
// then not to be trusted.
std::error_code list_folder(const std::filesystem::path& folder, const EntryVisitor& visit,
                            ImageKinds kinds = ImageKinds::common);

}  // namespace quillmere
