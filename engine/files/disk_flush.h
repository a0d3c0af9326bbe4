#pragma once

#include <filesystem>

namespace quillmere {

// Waits until what was written to `file` is on the disk, so that after a
// power cut it holds its whole content, not an empty or partial one. Throws
// std::filesystem::filesystem_error with the system's reason.
void flush_file_to_disk(const std::filesystem::path& file);

// Waits until the names in `folder` (a rename into it) are on the disk.
// Where the system cannot flush a folder (some file systems, and Windows,
// whose rename writes through) this does nothing; it throws
// std::filesystem::filesystem_error for an input or output error.
void flush_folder_to_disk(const std::filesystem::path& folder);

}  // namespace quillmere
