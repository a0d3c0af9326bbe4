#include "engine/files/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <fstream>

#include "engine/files/paths.h"
#include "engine/files/shuffle.h"
#include "engine/files/temporary_files.h"

namespace quillmere {

std::filesystem::path temporary_beside(const std::filesystem::path& target)
{
    char name[40];
    std::snprintf(name, sizeof name, ".quillmere-%016llx.part",
                  static_cast<unsigned long long>(thread_random_engine()()));
    return target.parent_path() / path_from_text(name);
}

namespace {

// A file that replaces another takes the other's permissions before it holds
// anything, so a private file never shows its contents to others, not even
// for a moment. A new file gets the usual ones.
void take_permissions_of(const std::filesystem::path& old, const std::filesystem::path& temporary)
{
    std::error_code no_old_file;
    const std::filesystem::file_status status = std::filesystem::status(old, no_old_file);
    if (!std::filesystem::is_regular_file(status))
        return;
    if (!std::ofstream(temporary, std::ios::binary))
        return;  // the write itself says why it cannot create the file
    std::filesystem::permissions(temporary, status.permissions());
}

}  // namespace

void write_atomically(const std::filesystem::path& target,
                      const std::function<void(const std::filesystem::path& temporary)>& write)
{
    const std::filesystem::path temporary = temporary_beside(target);
    const ListedTemporary listed(temporary);
    try {
        take_permissions_of(target, temporary);
        write(temporary);
        std::filesystem::rename(temporary, target);
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw;
    }
}

void write_whole_file(const std::filesystem::path& file, std::string_view bytes)
{
    errno = 0;
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    stream.close();
    if (!stream)
        throw std::filesystem::filesystem_error("Cannot write", file,
                                                std::error_code(errno != 0 ? errno : EIO, std::generic_category()));
}

void write_bytes_atomically(const std::filesystem::path& target, std::string_view bytes)
{
    write_atomically(target, [&](const std::filesystem::path& temporary) { write_whole_file(temporary, bytes); });
}

}  // namespace quillmere
