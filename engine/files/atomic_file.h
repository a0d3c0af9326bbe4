#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace quillmere {

// The name of the temporary file that an atomic write puts beside its target:
// hidden, of fixed length whatever the target's name (so any valid target
// name stays valid), and ending in ".part", so that a file left by a killed
// process is never taken for an image. It carries a digest of the target's
// name, so a file left behind can be told by the target it was meant for.
std::filesystem::path temporary_beside(const std::filesystem::path& target);

// Removes from `folder`, in one listing, the temporary files that earlier
// writes of `targets` (names in `folder`) left when their process was killed.
// Only the process that writes a target may call this for it. Failures are
// passed over: a file left is only a hidden file.
void remove_stale_temporaries(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& targets);

// Writes a file so that no reader and no crash ever sees it half-written:
// `write` puts the whole content into the temporary path it is given, beside
// the place `target` names (writable_place(): through links, never over a
// folder, device or FIFO, which throws UnwritablePlace before anything is
// written). The temporary file is flushed to the disk, renamed over the
// place, replacing any file there and keeping that file's permissions, and
// the rename flushed too: once this returns, the file is saved.
// When `write` throws, or the flush or rename fails, the temporary file is
// removed and the failure passed on; those of the system as
// std::filesystem::filesystem_error.
// While it is written the temporary file is listed (ListedTemporary), so a
// process stopped at once by remove_listed_temporaries() leaves none behind.
void write_atomically(const std::filesystem::path& target,
                      const std::function<void(const std::filesystem::path& temporary)>& write);

// The first half of write_atomically(): the file written in full to its
// temporary path, not yet in its place, so that the flush, which waits for
// the disk, can run beside other work. place() is the second half; a file
// never placed is removed when this goes out of scope. The temporary file
// stays listed (ListedTemporary) as long as this lives.
class UnplacedFile {
public:
    // Checks the place and writes the temporary file, as write_atomically()
    // does, and throws as it does.
    UnplacedFile(const std::filesystem::path& target,
                 const std::function<void(const std::filesystem::path& temporary)>& write);
    ~UnplacedFile();
    UnplacedFile(UnplacedFile&&) noexcept;
    UnplacedFile& operator=(UnplacedFile&&) = delete;

    // Flushes the file, renames it over its place and flushes the rename: once
    // this returns, the file is saved. Throws as write_atomically() does, the
    // temporary file removed. Called once.
    void place();

private:
    struct Written;
    std::unique_ptr<Written> written_;  // null once moved from
};

// `bytes` as the whole content of `file`, which is made or emptied first.
// Throws std::filesystem::filesystem_error with the system's reason.
void write_whole_file(const std::filesystem::path& file, std::string_view bytes);

// write_atomically() with `bytes` as the whole content. A write that fails
// throws std::filesystem::filesystem_error with the system's reason.
void write_bytes_atomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace quillmere
