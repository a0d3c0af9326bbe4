/*
 * Asks the system for the volume and file number behind a path and pairs them as a FileIdentity.
 * visit_identities() does this for many names, relative to one open folder where it can, and
 * otherwise through file_identity() on joined paths.
 */
#include "engine/files/file_identity.h"

#include <memory>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quillmere {

std::optional<FileIdentity> file_identity(const std::filesystem::path& path)
{
#ifdef _WIN32
    // Backup semantics lets the handle open folders as well as files.
    const HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info;
    const BOOL got = GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    if (!got)
        return std::nullopt;
    // Two 32-bit halves make one index: high 1 and low 5 give 0x100000005. The cast comes first,
    // since shifting a 32-bit value by 32 is undefined.
    return FileIdentity{info.dwVolumeSerialNumber,
                        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
#else
    struct stat status;
    if (stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
#endif
}

void visit_identities(const std::filesystem::path& folder, const NameList& names,
                      const std::function<void(const FileIdentity&)>& visit)
{
#ifndef _WIN32
#ifdef O_PATH
    // A handle for lookups only: a folder that may be searched but not listed opens too.
    const int folder_fd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#else
    const int folder_fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
    if (folder_fd >= 0) {
        // Closes the folder also when `visit` throws. The pointer is to the local folder_fd, so
        // the deleter frees no memory.
        const std::unique_ptr<const int, void (*)(const int*)> closing(&folder_fd, [](const int* fd) { close(*fd); });
        for (std::size_t at = 0; at < names.size(); ++at) {
            struct stat status;
            // data() serves as a C string because NameList ends each name with a null. Flag 0
            // follows links, as stat() does.
            if (fstatat(folder_fd, names[at].data(), &status, 0) == 0)
                visit(FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)});
        }
        return;
    }
#endif
    for (std::size_t at = 0; at < names.size(); ++at) {
        if (const std::optional<FileIdentity> identity = file_identity(folder / names[at]))
            visit(*identity);
    }
}

}  // namespace quillmere
