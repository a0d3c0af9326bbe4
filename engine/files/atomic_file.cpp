/*
 * Replaces files so that the target name holds either its old contents or the complete new ones.
 * UnplacedFile writes a temporary file in the target's folder, and place() flushes it and renames
 * it over the target; an object destroyed before that removes its temporary file.
 * write_atomically() does both steps at once, and write_bytes_atomically() supplies a writer for
 * plain bytes. A process that dies in between leaves its temporary file behind, and
 * remove_stale_temporaries() finds such files by the digest in their names.
 */
#include "engine/files/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "engine/files/disk_flush.h"
#include "engine/files/output_place.h"
#include "engine/files/paths.h"
#include "engine/files/shuffle.h"
#include "engine/files/temporary_files.h"

namespace quillmere {

namespace {

constexpr std::string_view kTemporaryStart = ".quillmere-";
constexpr std::string_view kTemporaryEnd = ".part";

// The digest of a target's name that its temporary files carry: FNV-1a of
// the name's bytes, the same on every run and machine.
std::string name_digest(const std::filesystem::path& target)
{
    std::uint64_t digest = 0xcbf29ce484222325ULL;
    const std::string name = path_text(target.filename());
    for (const char unit : name) {
        // Where char is signed, a byte above 127 would extend into the high bits and change the
        // digest, hence the cast.
        digest ^= static_cast<unsigned char>(unit);
        digest *= 0x100000001b3ULL;
    }
    char text[17];
    // Padding with zeros keeps the digest at 16 digits, the width digest_of_temporary() expects.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
    return text;
}

// The digest in the name of one of our temporary files, else nothing.
std::optional<std::string> digest_of_temporary(const std::string& name)
{
    constexpr std::size_t kDigest = 16;
    constexpr std::size_t kRandom = 8;
    // That is 11 + 16 + 1 + 8 + 5 = 41 characters. The length is tested first, so the index of the
    // dash lies within the name.
    const std::size_t length = kTemporaryStart.size() + kDigest + 1 + kRandom + kTemporaryEnd.size();
    if (name.size() != length || !name.starts_with(kTemporaryStart) || !name.ends_with(kTemporaryEnd) ||
        name[kTemporaryStart.size() + kDigest] != '-')
        return std::nullopt;
    return name.substr(kTemporaryStart.size(), kDigest);
}

}  // namespace

// Staying in the target's folder keeps the later rename within one file system. The random part
// lets two writes to one target use different files.
std::filesystem::path temporary_beside(const std::filesystem::path& target)
{
    char random[9];
    std::snprintf(random, sizeof random, "%08x", static_cast<unsigned>(thread_random_engine()() & 0xffffffffU));
    const std::string name = std::string(kTemporaryStart) + name_digest(target) + "-" + random +
                             std::string(kTemporaryEnd);
    return target.parent_path() / path_from_text(name);
}

// Matches by name alone, so the temporary file of a write still under way for one of the targets
// would be removed too. Call it when no such write is running. Failures are ignored: a folder that
// cannot be listed ends the loop, and a file that cannot be removed is passed over.
void remove_stale_temporaries(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& targets)
{
    if (targets.empty())
        return;
    std::set<std::string> digests;
    for (const auto& target : targets)
        digests.insert(name_digest(target));
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::optional<std::string> digest = digest_of_temporary(path_text(it->path().filename()));
        if (digest && digests.contains(*digest)) {
            std::error_code ignored;
            std::filesystem::remove(it->path(), ignored);
        }
    }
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
    // The unnamed stream creates the file and closes it again at once, leaving it empty but
    // present for permissions() to act on.
    if (!std::ofstream(temporary, std::ios::binary))
        return;  // the write itself says why it cannot create the file
    std::filesystem::permissions(temporary, status.permissions());
}

}  // namespace

// Held through a pointer, so a moved-from UnplacedFile has none and its destructor does nothing.
struct UnplacedFile::Written {
    Written(std::filesystem::path place, const std::filesystem::path& temporary)
        : place(std::move(place)), temporary(temporary), listed(temporary)
    {
    }
    std::filesystem::path place;
    std::filesystem::path temporary;
    ListedTemporary listed;
    bool gone = false;  // the temporary file is renamed, or removed after a failure
};

UnplacedFile::UnplacedFile(const std::filesystem::path& target,
                           const std::function<void(const std::filesystem::path& temporary)>& write)
{
    std::filesystem::path place = writable_place(target);
    // Named after the resolved place, not the target as given, and computed before `place` is
    // moved from on the next line.
    const std::filesystem::path temporary = temporary_beside(place);
    written_ = std::make_unique<Written>(std::move(place), temporary);
    try {
        take_permissions_of(written_->place, temporary);
        write(temporary);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the cleanup has
        // to happen here.
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw;
    }
}

UnplacedFile::~UnplacedFile()
{
    if (written_ && !written_->gone) {
        std::error_code ignored;
        std::filesystem::remove(written_->temporary, ignored);
    }
}

UnplacedFile::UnplacedFile(UnplacedFile&&) noexcept = default;

// Call it at most once, and not on a moved-from object. If the flush or the rename fails, the
// temporary file is removed and the exception passed on, with the old target left as it was.
void UnplacedFile::place()
{
    try {
        // Flushed before the rename; otherwise a power cut could leave the target's name on
        // contents that never reached the disk.
        flush_file_to_disk(written_->temporary);
        std::filesystem::rename(written_->temporary, written_->place);
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(written_->temporary, ignored);
        written_->gone = true;
        throw;
    }
    // Set before the folder is flushed: by now the file bears the target's name, and the
    // destructor has nothing left to remove.
    written_->gone = true;
    // The rename is a change to the folder, which needs its own flush to last.
    flush_folder_to_disk(written_->place.parent_path());
}

void write_atomically(const std::filesystem::path& target,
                      const std::function<void(const std::filesystem::path& temporary)>& write)
{
    UnplacedFile file(target, write);
    file.place();
}

void write_whole_file(const std::filesystem::path& file, std::string_view bytes)
{
    // Cleared so that the error below cannot report a value left by some earlier call; EIO stands
    // in when the stream fails without setting one.
    errno = 0;
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing writes out what is still buffered, so a full disk may show only here. The stream is
    // therefore tested after it.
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
