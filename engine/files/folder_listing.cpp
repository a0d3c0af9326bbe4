/*
 * Hands each entry of a folder to the visitor as it is read, with a kind from the cheapest source
 * at hand. On POSIX the type given by readdir() settles files and folders; links and entries of
 * unknown type cost an fstatat() relative to the open folder. Listing errors are returned, not
 * thrown.
 */
#include "engine/files/folder_listing.h"

#include "engine/files/image_files.h"

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#endif

namespace quillmere {

namespace {

EntryKind file_kind(NativeName name, ImageKinds kinds)
{
    return has_image_extension(name, kinds) ? EntryKind::image_file : EntryKind::other;
}

}  // namespace

#ifdef _WIN32

std::error_code list_folder(const std::filesystem::path& folder, const EntryVisitor& visit, ImageKinds kinds)
{
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    for (const std::filesystem::directory_iterator end; !error && it != end; it.increment(error)) {
        const auto name = it->path().filename();
        // Kept apart from `error`, so that one entry whose kind cannot be told is visited as other
        // and does not end the listing.
        std::error_code kind_error;
        EntryKind kind = EntryKind::other;
        if (it->is_regular_file(kind_error))
            kind = file_kind(name.native(), kinds);
        else if (it->is_directory(kind_error))
            kind = it->is_symlink(kind_error) ? EntryKind::folder_link : EntryKind::folder;
        visit(name.native(), kind);
    }
    return error;
}

#else

namespace {

// With `through_link`, `mode` is that of a link's target. It matters only for folders: a link to a
// regular file is judged as the file would be.
EntryKind kind_from_mode(mode_t mode, NativeName name, ImageKinds kinds, bool through_link)
{
    if (S_ISREG(mode))
        return file_kind(name, kinds);
    if (S_ISDIR(mode))
        return through_link ? EntryKind::folder_link : EntryKind::folder;
    return EntryKind::other;
}

// A link counts by what it points to; a broken link or a loop is neither a
// file nor a folder.
EntryKind link_kind(int folder_fd, const dirent& entry, ImageKinds kinds)
{
    struct stat target {};
    if (fstatat(folder_fd, entry.d_name, &target, 0) != 0)
        return EntryKind::other;
    // The link's own name decides, not its target's: "a.png" leading to the regular file "b.dat"
    // is an image file.
    return kind_from_mode(target.st_mode, entry.d_name, kinds, true);
}

EntryKind entry_kind(int folder_fd, const dirent& entry, ImageKinds kinds)
{
    switch (entry.d_type) {
    case DT_REG: return file_kind(entry.d_name, kinds);
    case DT_DIR: return EntryKind::folder;
    case DT_LNK: return link_kind(folder_fd, entry, kinds);
    case DT_UNKNOWN: {
        // Some file systems do not say; ask without following a link.
        struct stat own {};
        if (fstatat(folder_fd, entry.d_name, &own, AT_SYMLINK_NOFOLLOW) != 0)
            return EntryKind::other;
        return S_ISLNK(own.st_mode) ? link_kind(folder_fd, entry, kinds)
                                    : kind_from_mode(own.st_mode, entry.d_name, kinds, false);
    }
    default: return EntryKind::other;
    }
}

}  // namespace

std::error_code list_folder(const std::filesystem::path& folder, const EntryVisitor& visit, ImageKinds kinds)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir)
        return {errno, std::generic_category()};
    const int folder_fd = dirfd(dir.get());
    for (;;) {
        // readdir() returns null both at the end and on failure, and only errno tells which. A
        // value left by the visitor or a status query would look like a failure.
        errno = 0;
        const dirent* entry = readdir(dir.get());
        if (!entry)
            return errno == 0 ? std::error_code() : std::error_code(errno, std::generic_category());
        // Points into the entry, which the next readdir() may overwrite, so a visitor that keeps
        // the name must copy it.
        const NativeName name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        visit(name, entry_kind(folder_fd, *entry, kinds));
    }
}

#endif

}  // namespace quillmere
