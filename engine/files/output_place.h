#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace quillmere {

// Every file the program writes (grids, the list of grids, a preview, the
// settings) takes its place by one rule: it lands on a regular file or on a
// name that is free, never on a folder, a device, a FIFO or a socket. A
// symbolic link is written through: the file it leads to is replaced and the
// link stays a link.

// A place that no written file may take. what() names the path and what is
// there, such as "'/tmp/x' is a device, not a file".
class UnwritablePlace : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The path a chain of symbolic links named `path` ends at, whether or not a
// file is there yet; `path` itself when it is no link.
std::filesystem::path file_behind_links(std::filesystem::path path);

// What stands at `path`, links followed, when it is something no written
// file may replace: "a folder", "a device", "a FIFO", "a socket" or "an
// unknown kind of file"; nothing for a regular file or a free name.
std::optional<std::string> unwritable_kind(const std::filesystem::path& path);

// The place a file written at `path` takes: file_behind_links(). Throws
// UnwritablePlace when it is no regular file and no free name.
std::filesystem::path writable_place(const std::filesystem::path& path);

}  // namespace quillmere
