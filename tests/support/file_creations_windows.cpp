/*
 * Counts the files that appear in a folder by keeping one asynchronous directory read going. The
 * constructor starts the first read; created_starting takes finished reads apart, adds matches to
 * a running total and starts the next read each time, until one is still pending. The waiting
 * method sleeps on the event that the system sets when a read finishes.
 */
#include "tests/support/file_creations.h"

#include <windows.h>

#include <stdexcept>

namespace quillmere::testing {

// One overlapped read of the folder's changes is always pending; the system
// keeps the changes that come while the last one is taken apart.
struct FileCreations::Watch {
    HANDLE folder = INVALID_HANDLE_VALUE;
    OVERLAPPED pending{};
    alignas(DWORD) char buffer[16384];
    int created = 0;

    bool read_next()
    {
        return ReadDirectoryChangesW(folder, buffer, sizeof buffer, FALSE, FILE_NOTIFY_CHANGE_FILE_NAME, nullptr,
                                     &pending, nullptr) != 0;
    }

    // Counts the names of a finished read; false when none has finished.
    bool take_finished(std::string_view prefix)
    {
        DWORD got = 0;
        if (!GetOverlappedResult(folder, &pending, &got, FALSE))
            return false;
        // A finished read may report zero bytes, and then the buffer holds no record to parse.
        for (DWORD at = 0; got > 0;) {
            const auto* change = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer + at);
            // FileNameLength is in bytes and the name has no terminator: 10 bytes make 5
            // characters.
            const std::wstring name(change->FileName, change->FileNameLength / sizeof(wchar_t));
            if (change->Action == FILE_ACTION_ADDED &&
                std::filesystem::path(name).generic_u8string().starts_with(
                    std::u8string_view(reinterpret_cast<const char8_t*>(prefix.data()), prefix.size())))
                ++created;
            if (change->NextEntryOffset == 0)
                break;
            at += change->NextEntryOffset;
        }
        // The event is manual-reset. Clearing it after read_next could wipe out the signal of a
        // read that had already finished, and a wait would then miss it.
        ResetEvent(pending.hEvent);
        if (!read_next())
            throw std::runtime_error("cannot go on watching a folder");
        return true;
    }
};

FileCreations::FileCreations(const std::filesystem::path& folder) : watch_(std::make_unique<Watch>())
{
    // Backup semantics are what lets CreateFileW open a folder.
    watch_->folder = CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    watch_->pending.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (watch_->folder == INVALID_HANDLE_VALUE || !watch_->pending.hEvent || !watch_->read_next()) {
        if (watch_->folder != INVALID_HANDLE_VALUE)
            CloseHandle(watch_->folder);
        if (watch_->pending.hEvent)
            CloseHandle(watch_->pending.hEvent);
        throw std::runtime_error("cannot watch " + folder.string());
    }
}

FileCreations::~FileCreations()
{
    CancelIoEx(watch_->folder, &watch_->pending);
    DWORD ignored = 0;
    // Cancelling only asks for an end; the system may still write to the buffer and the OVERLAPPED
    // until the read is over, so this waits before the handles and the watch go.
    GetOverlappedResult(watch_->folder, &watch_->pending, &ignored, TRUE);
    CloseHandle(watch_->folder);
    CloseHandle(watch_->pending.hEvent);
}

void FileCreations::wait_for_name_starting(std::string_view prefix)
{
    while (created_starting(prefix) == 0 && WaitForSingleObject(watch_->pending.hEvent, 60'000) == WAIT_OBJECT_0) {
    }
}

int FileCreations::created_starting(std::string_view prefix)
{
    while (watch_->take_finished(prefix)) {
    }
    return watch_->created;
}

}  // namespace quillmere::testing
