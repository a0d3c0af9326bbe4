#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "engine/files/name_list.h"

namespace quillmere {

// What makes a file itself, whatever path names it: two paths with the same
// identity (a link and its target, "a/./b" and "a/b", hard links) name one
// file, whose contents a write through either path changes.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t index = 0;
    auto operator<=>(const FileIdentity&) const = default;
};

// The identity of the file or folder `path` names, links followed; nothing
// when it names nothing (or cannot be reached).
std::optional<FileIdentity> file_identity(const std::filesystem::path& path);

// file_identity() of each of `names` in `folder`, in order, given to `visit`;
// a name that names nothing is left out. The folder is looked up once, not
// again for every name, which on a large folder is most of the work.
void visit_identities(const std::filesystem::path& folder, const NameList& names,
                      const std::function<void(const FileIdentity&)>& visit);

}  // namespace quillmere
