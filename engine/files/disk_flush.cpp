/*
 * Opens a file or a folder by its path just to flush it, then closes it again. Both functions go
 * through flushed_and_closed(), which hands back the flush's error and leaves the choice to them:
 * a file that cannot be opened or flushed throws, a folder throws only for EIO.
 */
#include "engine/files/disk_flush.h"

#include <cerrno>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace quillmere {

namespace {

[[noreturn]] void fail(const char* what, const std::filesystem::path& path, int error)
{
    throw std::filesystem::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

// Flushes `descriptor` to the disk and closes it: 0, or the flush's error.
int flushed_and_closed(int descriptor)
{
#ifdef _WIN32
    const int error = _commit(descriptor) == 0 ? 0 : errno;
    _close(descriptor);
#else
    // Saved before close(), which may overwrite errno.
    const int error = fsync(descriptor) == 0 ? 0 : errno;
    close(descriptor);
#endif
    return error;
}

}  // namespace

void flush_file_to_disk(const std::filesystem::path& file)
{
#ifdef _WIN32
    // _commit() needs a descriptor open for writing.
    const int descriptor = _wopen(file.c_str(), _O_RDWR | _O_BINARY);
#else
    const int descriptor = open(file.c_str(), O_RDONLY | O_CLOEXEC);
#endif
    if (descriptor < 0)
        fail("Cannot flush", file, errno);
    if (const int error = flushed_and_closed(descriptor))
        fail("Cannot flush", file, error);
}

void flush_folder_to_disk(const std::filesystem::path& folder)
{
#ifndef _WIN32
    // A bare name such as "grid.png" has an empty parent path, which open() would refuse; the
    // current folder is meant.
    const std::filesystem::path named = folder.empty() ? std::filesystem::path(".") : folder;
    const int descriptor = open(named.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;  // the file itself is flushed; a folder that cannot be opened keeps its old names
    if (const int error = flushed_and_closed(descriptor); error == EIO)
        fail("Cannot flush", named, error);
#else
    (void)folder;
#endif
}

}  // namespace quillmere
