/*
 * Counts the names created in a folder through a non-blocking inotify descriptor. Events queue in
 * the kernel from the constructor on; created_starting reads until the queue is empty and adds
 * matches to a running total, and the waiting method repeats that between polls.
 */
#include "tests/support/file_creations.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <stdexcept>

namespace quillmere::testing {

struct FileCreations::Watch {
    int fd = -1;
    int created = 0;
};

FileCreations::FileCreations(const std::filesystem::path& folder) : watch_(std::make_unique<Watch>())
{
    watch_->fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_->fd < 0 || inotify_add_watch(watch_->fd, folder.c_str(), IN_CREATE) < 0) {
        // The destructor does not run when a constructor throws, so the descriptor is closed here.
        if (watch_->fd >= 0)
            close(watch_->fd);
        throw std::runtime_error("cannot watch " + folder.string());
    }
}

FileCreations::~FileCreations()
{
    close(watch_->fd);
}

void FileCreations::wait_for_name_starting(std::string_view prefix)
{
    pollfd ready{watch_->fd, POLLIN, 0};
    while (created_starting(prefix) == 0 && poll(&ready, 1, 60'000) > 0) {
    }
}

int FileCreations::created_starting(std::string_view prefix)
{
    alignas(inotify_event) char buffer[4096];
    ssize_t got;
    while ((got = read(watch_->fd, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // len counts the NUL padding after the name, so the view is made from the pointer
            // alone and stops at the first NUL.
            if (event->len > 0 && std::string_view(event->name).starts_with(prefix))
                ++watch_->created;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return watch_->created;
}

}  // namespace quillmere::testing
